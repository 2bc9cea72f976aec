import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { HistoryHost } from './types.ts';

/** How long new entries may wait for their search rows when nobody searches. */
export const SEARCH_BACKLOG_MS = 250;
/** Past this many waiting entries, the next write adds their search rows at once. */
const BACKLOG_MAX = 2_000;

/**
 * The search rows of new log entries, added in batches rather than one per write. The full-text index makes a small
 * segment of every transaction that touches it and merges segments as they pile up; one row per write made every
 * commit pay for that, and now and then for a merge of big segments (over 100 ms on the request thread). A batch
 * makes one segment. Every search adds the waiting rows first, so nothing a search could find is missed; entries
 * whose rows were waiting when the service stopped get them when it starts again.
 */
export class LogSearchBacklog {
  /** Seq to search text, newest last; a seq rolled back and used again keeps its latest text. */
  private readonly waiting = new Map<number, string>();
  private timer: NodeJS.Timeout | null = null;
  private readonly insert: BetterSqlite3.Statement;
  private readonly lastIndexed: BetterSqlite3.Statement;
  private readonly unindexed: BetterSqlite3.Statement;

  constructor(
    db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly textOfRow: (row: { by: string; data: string }) => string,
  ) {
    // Only for an entry that still exists (it may have rolled back, or been wiped meanwhile) and has no row yet.
    this.insert = db.prepare(`INSERT INTO log_search (rowid, search) SELECT @seq, @text
      WHERE EXISTS (SELECT 1 FROM log_entries WHERE seq = @seq) AND NOT EXISTS (SELECT 1 FROM log_search WHERE rowid = @seq)`);
    this.lastIndexed = db.prepare('SELECT COALESCE(MAX(rowid), 0) FROM log_search').pluck();
    this.unindexed = db.prepare('SELECT seq, by, data FROM log_entries WHERE seq > ? ORDER BY seq LIMIT 1000');
  }

  /** Queues the search row of an entry just written. */
  add(seq: number, text: string): void {
    this.waiting.delete(seq);
    this.waiting.set(seq, text);
    if (this.waiting.size >= BACKLOG_MAX) {
      this.flush();
      return;
    }
    if (this.timer === null) {
      this.timer = setTimeout(() => {
        try {
          this.flush();
        } catch {
          // The rows wait on (see flush); the next write or search tries again, and the failure of the database
          // shows there too.
        }
      }, SEARCH_BACKLOG_MS);
      // Waiting rows never keep the process alive; closing adds them.
      this.timer.unref();
    }
  }

  get size(): number {
    return this.waiting.size;
  }

  /** Adds every waiting row, in one transaction (or in the caller's). */
  flush(): void {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    if (this.waiting.size === 0) return;
    const rows = [...this.waiting];
    this.waiting.clear();
    try {
      this.host.transaction(() => {
        for (const [seq, text] of rows) this.insert.run({ seq, text });
      });
    } catch (error) {
      for (const [seq, text] of rows) if (!this.waiting.has(seq)) this.waiting.set(seq, text);
      throw error;
    }
  }

  /** Adds the rows of entries written after the newest indexed one (those that waited when the process ended). */
  catchUp(): number {
    let added = 0;
    for (;;) {
      const rows = this.unindexed.all(this.lastIndexed.get() as number) as { seq: number; by: string; data: string }[];
      if (rows.length === 0) return added;
      this.host.transaction(() => {
        for (const row of rows) this.insert.run({ seq: row.seq, text: this.textOfRow(row) });
      });
      added += rows.length;
    }
  }
}
