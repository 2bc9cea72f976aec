import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { LogSearchMerges } from './log-search-merges.ts';
import type { HistoryHost } from './types.ts';

/** How long new entries may wait for their search rows when nobody searches. */
export const SEARCH_BACKLOG_MS = 250;
/** Rows added per step; steps take turns with requests, so one never holds the request thread for long. */
export const SEARCH_STEP_ROWS = 32;
/** Past this many waiting entries, the next write adds their search rows at once. */
const BACKLOG_MAX = 5_000;

interface Waiter {
  /** The newest seq waiting when the search was asked for. */
  readonly upTo: number;
  readonly resolve: () => void;
  readonly reject: (error: Error) => void;
}

/**
 * The search rows of new log entries, added in batches rather than one per write. The full-text index makes a small
 * segment of every transaction that touches it and merges segments as they pile up; one row per write made every
 * commit pay for that, and now and then for a merge of big segments (over 100 ms on the request thread). A batch
 * makes one segment, and goes in small steps between requests. A search waits until what was written before it is
 * in (`settled`), so nothing it could find is missed; entries whose rows were waiting when the service stopped get
 * them when it starts again (`catchUp`).
 */
export class LogSearchBacklog {
  /** Seq to search text, oldest first; a seq rolled back and used again keeps its latest text. Every search row of
   * the log goes through here. */
  private readonly waiting = new Map<number, string>();
  private waiters: Waiter[] = [];
  private timer: NodeJS.Timeout | null = null;
  private stepping = false;
  private readonly exists: BetterSqlite3.Statement;
  private readonly insert: BetterSqlite3.Statement;
  private readonly lastIndexed: BetterSqlite3.Statement;
  private readonly unindexed: BetterSqlite3.Statement;

  constructor(
    db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly textOfRow: (row: { by: string; data: string }) => string,
    private readonly merges: LogSearchMerges,
  ) {
    // Only for an entry that still exists (it may have rolled back, or been wiped meanwhile). Every row of the index
    // is written here, once per seq, so no row can be there already; and asking the index would make it write what
    // it holds in memory first, one small segment per row again. The check is a statement of its own, and the insert
    // a plain one: an INSERT … SELECT runs in a statement savepoint, where the index writes out what it holds, which
    // made a segment of every row too.
    this.exists = db.prepare('SELECT 1 FROM log_entries WHERE seq = ?').pluck();
    this.insert = db.prepare('INSERT INTO log_search (rowid, search) VALUES (?, ?)');
    this.lastIndexed = db.prepare('SELECT COALESCE(MAX(rowid), 0) FROM log_search').pluck();
    this.unindexed = db.prepare('SELECT seq, by, data FROM log_entries WHERE seq > ? ORDER BY seq LIMIT 1000');
  }

  /** Queues the search row of an entry just written. */
  add(seq: number, text: string): void {
    this.waiting.delete(seq);
    this.waiting.set(seq, text);
    if (this.waiting.size >= BACKLOG_MAX) this.flush();
    else if (this.timer === null && !this.stepping) {
      this.timer = setTimeout(() => this.startSteps(), SEARCH_BACKLOG_MS);
      // Waiting rows never keep the process alive; closing adds them.
      this.timer.unref();
    }
  }

  get size(): number {
    return this.waiting.size;
  }

  /** Resolves once the rows of every entry written before the call are in, added in steps meanwhile. */
  settled(): Promise<void> {
    const upTo = this.newestWaiting();
    if (upTo === null) return Promise.resolve();
    return new Promise((resolve, reject) => {
      this.waiters.push({ upTo, resolve, reject });
      this.startSteps();
    });
  }

  /** Adds every waiting row at once, in one transaction (or in the caller's). */
  flush(): void {
    this.insertRows([...this.waiting.keys()]);
    this.answerWaiters(null);
  }

  /** Adds the rows of entries written after the newest indexed one (those that waited when the process ended). */
  catchUp(): number {
    let added = 0;
    for (;;) {
      const rows = this.unindexed.all(this.lastIndexed.get() as number) as { seq: number; by: string; data: string }[];
      if (rows.length === 0) return added;
      this.host.transaction(() => {
        for (const row of rows) this.insert.run(row.seq, this.textOfRow(row));
      });
      this.merges.request();
      added += rows.length;
    }
  }

  private startSteps(): void {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    if (this.stepping) return;
    this.stepping = true;
    setImmediate(() => this.step());
  }

  private step(): void {
    this.stepping = false;
    const seqs: number[] = [];
    for (const seq of this.waiting.keys()) {
      if (seqs.length === SEARCH_STEP_ROWS) break;
      seqs.push(seq);
    }
    let failed: Error | null = null;
    try {
      this.insertRows(seqs);
    } catch (error) {
      failed = error instanceof Error ? error : new Error(String(error));
    }
    this.answerWaiters(failed);
    if (failed !== null) {
      // The rows wait on; the failure of the database shows in the searches that waited, and in the writes.
      this.timer = setTimeout(() => this.startSteps(), SEARCH_BACKLOG_MS);
      this.timer.unref();
    } else if (this.waiting.size >= SEARCH_STEP_ROWS || this.waiters.length > 0) {
      this.stepping = true;
      setImmediate(() => this.step());
    } else if (this.waiting.size > 0) {
      // A few rows written meanwhile wait for a batch of their own.
      this.timer = setTimeout(() => this.startSteps(), SEARCH_BACKLOG_MS);
      this.timer.unref();
    }
  }

  /** Adds the rows of these waiting seqs in one transaction; on failure they stay waiting. */
  private insertRows(seqs: readonly number[]): void {
    if (seqs.length === 0) return;
    const rows = seqs.map((seq) => [seq, this.waiting.get(seq) as string] as const);
    this.host.transaction(() => {
      for (const [seq, text] of rows) if (this.exists.get(seq) !== undefined) this.insert.run(seq, text);
    });
    for (const [seq, text] of rows) if (this.waiting.get(seq) === text) this.waiting.delete(seq);
    this.merges.request();
  }

  /** Answers the searches whose entries are all in; with an error, every waiting search fails with it. */
  private answerWaiters(failed: Error | null): void {
    if (this.waiters.length === 0) return;
    const oldest = this.waiting.keys().next();
    const done = (waiter: Waiter) => failed !== null || oldest.done === true || oldest.value > waiter.upTo;
    const answered = this.waiters.filter(done);
    this.waiters = this.waiters.filter((waiter) => !done(waiter));
    for (const waiter of answered) {
      if (failed !== null) waiter.reject(failed);
      else waiter.resolve();
    }
  }

  private newestWaiting(): number | null {
    let newest: number | null = null;
    for (const seq of this.waiting.keys()) newest = seq;
    return newest;
  }
}
