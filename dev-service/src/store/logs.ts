import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';
import { LogSearchBacklog } from './log-search-backlog.ts';
import { LogSearchMerges } from './log-search-merges.ts';
import { inSteps } from './steps.ts';

/** The kinds of the merged log. */
export const LOG_KINDS = ['bot', 'request', 'moderation', 'points', 'event', 'osd', 'signin', 'change'] as const;
export type LogKind = (typeof LOG_KINDS)[number];

/** Entries more than this many writes old go, in batches (the demo keeps its volumes without growing forever). */
export const LOG_KEPT = 250_000;
/** An account's old entries are looked for once every this many entries written. */
const PRUNE_EVERY = 1_000;

export interface LogEntryInput {
  readonly accountId: string;
  readonly type: LogKind;
  readonly at: Millis;
  /** Empty for an entry about no server (a sign-in, a change). */
  readonly serverId: string;
  readonly botId?: string;
  /** The player key ("x:" and the XUID) the entry is about, if any. */
  readonly player?: string;
  readonly by?: string;
  readonly data: Readonly<Record<string, unknown>>;
}

export interface LogEntry {
  readonly seq: number;
  readonly type: string;
  readonly at: Millis;
  readonly serverId: string;
  readonly by: string;
  readonly data: Record<string, unknown>;
}

export interface LogFilter {
  readonly accountId: string;
  /** The kinds asked for, already limited to those the caller may see; never empty. */
  readonly types: readonly LogKind[];
  /** null: every server; a list: only entries of these servers (a user limited to some servers). */
  readonly scope: readonly string[] | null;
  readonly serverId?: string;
  readonly player?: string;
  readonly botId?: string;
  /** Lowercased free text. */
  readonly q?: string;
  readonly from?: Millis;
  readonly to?: Millis;
}

/** Where a page ends: the time and seq of its last row. */
export interface LogCursor {
  readonly at: Millis;
  readonly seq: number;
}

/** The cursor as it travels: "{at}.{seq}"; null for anything else. */
export function parseLogCursor(text: string): LogCursor | null {
  const match = /^(\d{1,15})\.(\d{1,15})$/.exec(text);
  return match ? { at: Number(match[1]), seq: Number(match[2]) } : null;
}

export function logCursorText(cursor: LogCursor): string {
  return `${cursor.at}.${cursor.seq}`;
}

interface LogRow {
  seq: number;
  type: string;
  at: number;
  server_id: string;
  by: string;
  data: string;
}

/** The lowercased text a free-text search looks in: every text of the entry. */
export function searchTextOf(entry: Pick<LogEntryInput, 'by' | 'data'>): string {
  const parts: string[] = [];
  if (entry.by) parts.push(entry.by);
  for (const value of Object.values(entry.data)) {
    if (typeof value === 'string' && value !== '') parts.push(value);
    else if (typeof value === 'object' && value !== null) {
      for (const inner of Object.values(value as Record<string, unknown>)) if (typeof inner === 'string') parts.push(inner);
    }
  }
  return parts.join('\n').toLowerCase();
}

function likePattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (char) => `\\${char}`)}%`;
}

/** The WHERE clause of a filter and its values; every value travels as a parameter. */
function whereOf(filter: LogFilter, withTypes: boolean): { sql: string; params: unknown[] } {
  const clauses = ['account_id = ?'];
  const params: unknown[] = [filter.accountId];
  if (withTypes) {
    // Many kinds select little: the "+" keeps the planner on the newest-first index instead of sorting them all.
    clauses.push(`${filter.types.length > 2 ? '+' : ''}type IN (${filter.types.map(() => '?').join(', ')})`);
    params.push(...filter.types);
  }
  if (filter.scope !== null) {
    // No servers at all: nothing matches (not even entries about no server).
    clauses.push(filter.scope.length === 0 ? '0' : `server_id IN (${filter.scope.map(() => '?').join(', ')})`);
    params.push(...filter.scope);
  }
  if (filter.serverId !== undefined) {
    clauses.push('server_id = ?');
    params.push(filter.serverId);
  }
  if (filter.player !== undefined) {
    clauses.push('player = ?');
    params.push(filter.player);
  }
  if (filter.botId !== undefined) {
    clauses.push('bot_id = ?');
    params.push(filter.botId);
  }
  if (filter.from !== undefined) {
    clauses.push('at >= ?');
    params.push(filter.from);
  }
  if (filter.to !== undefined) {
    clauses.push('at <= ?');
    params.push(filter.to);
  }
  if (filter.q !== undefined && filter.q !== '') {
    // The trigram index answers a phrase of three or more characters; a shorter text is looked for row by row.
    if ([...filter.q].length >= 3) {
      clauses.push('seq IN (SELECT rowid FROM log_search WHERE log_search MATCH ?)');
      params.push(`"${filter.q.replace(/"/g, '""')}"`);
    } else {
      clauses.push("seq IN (SELECT rowid FROM log_search WHERE search LIKE ? ESCAPE '\\')");
      params.push(likePattern(filter.q));
    }
  }
  return { sql: clauses.join(' AND '), params };
}

interface CachedCounts {
  readonly counts: Map<string, number>;
  /** The newest entry they include. */
  readonly upTo: number;
}

const COUNT_CACHE_SIZE = 64;

/**
 * The merged log: written by the service as things happen, read page by page, newest first. Pages use a cursor (the
 * time and seq of the last row shown), so a page costs the same however deep it is. Counts per kind are cached per filter
 * and brought up to date with only the entries added since.
 */
export class LogStore {
  private readonly insert: BetterSqlite3.Statement;
  private readonly oldest: BetterSqlite3.Statement;
  private readonly dropSearch: BetterSqlite3.Statement;
  private readonly dropEntry: BetterSqlite3.Statement;
  private readonly newest: BetterSqlite3.Statement;
  private pruning = false;
  private readonly queries = new Map<string, BetterSqlite3.Statement>();
  private readonly countCache = new Map<string, CachedCounts>();
  private readonly backlog: LogSearchBacklog;
  private readonly merges: LogSearchMerges;
  private added = 0;
  /** Bumped whenever entries go, so counts cached elsewhere (by the read workers) are dropped too. */
  private forgotten = 0;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly kept = LOG_KEPT,
  ) {
    this.insert = db.prepare(`INSERT INTO log_entries (account_id, type, at, server_id, bot_id, player, by, data)
      VALUES (?, ?, ?, ?, ?, ?, ?, ?)`);
    this.merges = new LogSearchMerges(db, host);
    this.backlog = new LogSearchBacklog(db, host, (row) => searchTextOf({ by: row.by, data: JSON.parse(row.data) as Record<string, unknown> }), this.merges);
    this.oldest = db.prepare('SELECT seq FROM log_entries INDEXED BY log_entries_by_account WHERE account_id = ? AND seq <= ? ORDER BY seq LIMIT ?').pluck();
    this.dropSearch = db.prepare('DELETE FROM log_search WHERE rowid = ?');
    this.dropEntry = db.prepare('DELETE FROM log_entries WHERE seq = ?');
    this.newest = db.prepare('SELECT MAX(seq) AS seq FROM log_entries');
  }

  /** Records one entry; answers its seq. */
  add(entry: LogEntryInput): number {
    return this.host.transaction(() => {
      const seq = this.write(entry);
      this.added += 1;
      if (this.added % PRUNE_EVERY === 0) this.prune(entry.accountId, seq - this.kept);
      return seq;
    });
  }

  /** Records many entries in one transaction (the demo's volumes), oldest first. */
  addMany(entries: Iterable<LogEntryInput>): void {
    this.host.transaction(() => {
      for (const entry of entries) this.write(entry);
      this.backlog.flush();
    });
  }

  /** One page, newest first, older than `cursor` when given; `next` is the cursor of the following page. */
  page(filter: LogFilter, limit: number, cursor: LogCursor | null): { rows: LogEntry[]; next: LogCursor | null } {
    if (filter.q) this.flushSearch();
    const where = whereOf(filter, true);
    const sql = `SELECT seq, type, at, server_id, by, data FROM log_entries WHERE ${where.sql}${cursor === null ? '' : ' AND (at, seq) < (?, ?)'}
      ORDER BY at DESC, seq DESC LIMIT ?`;
    const params = cursor === null ? [...where.params, limit + 1] : [...where.params, cursor.at, cursor.seq, limit + 1];
    const found = this.query(sql).all(...params) as LogRow[];
    const rows = found.slice(0, limit).map((row) => ({
      seq: row.seq,
      type: row.type,
      at: row.at,
      serverId: row.server_id,
      by: row.by,
      data: JSON.parse(row.data) as Record<string, unknown>,
    }));
    const last = rows[rows.length - 1];
    return { rows, next: found.length > limit && last ? { at: last.at, seq: last.seq } : null };
  }

  /** How many entries of each kind match the filter's other keys. */
  counts(filter: LogFilter): Record<string, number> {
    if (filter.q) this.flushSearch();
    const where = whereOf(filter, true);
    const cacheKey = JSON.stringify(where);
    // The newest entry of any account: a cheap bound, and entries of other accounts after it count nothing here.
    const upTo = (this.newest.get() as { seq: number | null }).seq ?? 0;
    const cached = this.countCache.get(cacheKey);
    let counts: Map<string, number>;
    if (cached && cached.upTo <= upTo) {
      counts = new Map(cached.counts);
      if (cached.upTo < upTo) this.addCounts(counts, where, cached.upTo, false);
    } else {
      counts = new Map();
      const narrow = filter.scope !== null || [filter.serverId, filter.player, filter.botId, filter.q].some((value) => value !== undefined && value !== '');
      this.addCounts(counts, where, null, narrow);
    }
    this.countCache.delete(cacheKey);
    this.countCache.set(cacheKey, { counts, upTo });
    if (this.countCache.size > COUNT_CACHE_SIZE) this.countCache.delete(this.countCache.keys().next().value as string);
    return Object.fromEntries(filter.types.map((type) => [type, counts.get(type) ?? 0]));
  }

  /** Forgets the cached counts, after entries were deleted (a wipe, the test-mode reset). */
  clear(): void {
    this.countCache.clear();
    this.forgotten += 1;
  }

  get generation(): number {
    return this.forgotten;
  }

  /**
   * `narrow`: a server, player, bot or text filter picks few entries, found faster on its own index than by walking
   * the kind index (which SQLite would otherwise take to group by kind).
   */
  private addCounts(counts: Map<string, number>, where: { sql: string; params: unknown[] }, after: number | null, narrow: boolean): void {
    const sql = `SELECT type, COUNT(*) AS n FROM log_entries WHERE ${where.sql}${after === null ? '' : ' AND seq > ?'} GROUP BY ${narrow ? "type || ''" : 'type'}`;
    const rows = this.query(sql).all(...where.params, ...(after === null ? [] : [after])) as { type: string; n: number }[];
    for (const row of rows) counts.set(row.type, (counts.get(row.type) ?? 0) + row.n);
  }

  /** Adds the search rows of entries written since the last search, at once. */
  flushSearch(): void {
    this.backlog.flush();
  }

  /** Resolves once every entry written so far can be found by a search; the rows go in a step at a time meanwhile. */
  searchSettled(): Promise<void> {
    return this.backlog.settled();
  }

  /** Search rows were dropped with their entries (a wipe, an account's removal): the index merges them away. */
  searchRowsDropped(): void {
    this.merges.request();
  }

  /** Search rows for the entries whose rows were still waiting when the service last stopped; answers how many. */
  indexWaitingEntries(): number {
    return this.backlog.catchUp();
  }

  /** The entry's search row waits for a batch. */
  private write(entry: LogEntryInput): number {
    const result = this.insert.run(
      entry.accountId,
      entry.type,
      entry.at,
      entry.serverId,
      entry.botId ?? '',
      entry.player ?? '',
      entry.by ?? '',
      JSON.stringify(entry.data),
    );
    const seq = Number(result.lastInsertRowid);
    this.backlog.add(seq, searchTextOf(entry));
    return seq;
  }

  /**
   * Drops the account's entries up to `cut`, each with its search row, in steps between requests, after the write
   * that asked. In one statement it took 100 to 200 ms of the request thread on an account of 110,000 entries, even
   * with nothing to drop (the search index looked up every entry of the account). One prune at a time: an account
   * that asks meanwhile is looked at again with its next entries.
   */
  private prune(accountId: string, cut: number): void {
    if (cut <= 0 || this.pruning) return;
    this.pruning = true;
    setImmediate(() => {
      inSteps((fn) => this.host.transaction(fn), (limit) => {
        const seqs = this.oldest.all(accountId, cut, limit) as number[];
        for (const seq of seqs) {
          this.dropSearch.run(seq);
          this.dropEntry.run(seq);
        }
        return { counted: seqs.length, done: seqs.length < limit };
      })
        .then((dropped) => {
          if (dropped === 0) return;
          this.clear();
          this.searchRowsDropped();
        })
        // A failing database shows in the writes; the account's next entries ask again.
        .catch(() => undefined)
        .finally(() => {
          this.pruning = false;
        });
    });
  }

  private query(sql: string): BetterSqlite3.Statement {
    let statement = this.queries.get(sql);
    if (!statement) {
      statement = this.db.prepare(sql);
      // Filters combine into a bounded number of shapes (each key present or not, up to eight kinds).
      if (this.queries.size < 2048) this.queries.set(sql, statement);
    }
    return statement;
  }
}
