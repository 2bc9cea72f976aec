import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';
import type { LogStore } from './logs.ts';

/** Requests more than this many writes old go (open ones stay until they end). */
export const REQUESTS_KEPT = 20_000;
const PRUNE_EVERY = 500;

/** One chat command a player used on a server, with how it went. */
export interface RequestRecord {
  readonly id: string;
  readonly accountId: string;
  readonly at: Millis;
  /** Empty when the server is not known. */
  readonly serverId: string;
  /** The player key ("x:" and the XUID), empty when the asker is not known. */
  readonly playerKey: string;
  readonly player: { readonly name: string; readonly tribe: string } | null;
  /** The command word: "kit", "tp", "points", … */
  readonly command: string;
  /** The kit name or the place name; empty for other commands. */
  readonly kit: string;
  /** "done", "failed", or another word while it runs. */
  readonly status: string;
  /** Dinos of a kit to deliver, and delivered so far. */
  readonly total: number;
  readonly done: number;
  readonly detail: string | null;
  readonly rawDetail: string | null;
}

export type RequestInput = Omit<RequestRecord, 'id'>;

export interface RequestQuery {
  readonly accountId: string;
  /** null: every server; a list: only requests on these servers (a user limited to some servers). */
  readonly scope: readonly string[] | null;
  readonly limit: number;
  /** The id of the last request already shown: the answer holds older ones only. */
  readonly before: string | null;
}

export function isFinished(status: string): boolean {
  return status === 'done' || status === 'failed';
}

/** The fields kept as JSON: everything but what has a column. */
type StoredFields = Omit<RequestRecord, 'id' | 'accountId' | 'at' | 'serverId' | 'playerKey'>;

interface RequestRow {
  id: string;
  account_id: string;
  server_id: string;
  player: string;
  at: number;
  record: string;
}

function recordFrom(row: RequestRow): RequestRecord {
  const fields = JSON.parse(row.record) as StoredFields;
  return { ...fields, id: row.id, accountId: row.account_id, at: row.at, serverId: row.server_id, playerKey: row.player };
}

function storedFields(record: RequestInput): string {
  const fields: StoredFields = {
    player: record.player,
    command: record.command,
    kit: record.kit,
    status: record.status,
    total: record.total,
    done: record.done,
    detail: record.detail,
    rawDetail: record.rawDetail,
  };
  return JSON.stringify(fields);
}

/**
 * The players' chat-command requests, newest first. A request that ends (at once, or after its last dino arrived)
 * also goes into the merged log, in the same transaction, so the log holds each request once, with its outcome.
 */
export class RequestStore {
  private readonly s: {
    insert: BetterSqlite3.Statement;
    update: BetterSqlite3.Statement;
    seqOf: BetterSqlite3.Statement;
    open: BetterSqlite3.Statement;
    prune: BetterSqlite3.Statement;
  };
  private added = 0;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly logs: LogStore,
  ) {
    this.s = {
      insert: db.prepare('INSERT INTO requests (id, account_id, server_id, player, at, record, open) VALUES (?, ?, ?, ?, ?, ?, ?)'),
      // Only an open request changes: one that already ended is history.
      update: db.prepare('UPDATE requests SET record = ?, open = ? WHERE id = ? AND open = 1'),
      seqOf: db.prepare('SELECT seq FROM requests WHERE account_id = ? AND id = ?'),
      open: db.prepare('SELECT id, account_id, server_id, player, at, record FROM requests WHERE open = 1 ORDER BY seq LIMIT ?'),
      prune: db.prepare('DELETE FROM requests WHERE account_id = ? AND seq <= ? AND open = 0'),
    };
  }

  /** Records a request as the player made it; answers it with its id. */
  add(input: RequestInput): RequestRecord {
    return this.host.transaction(() => {
      const record: RequestRecord = { ...input, id: this.host.newId('req') };
      const finished = isFinished(record.status);
      const result = this.s.insert.run(record.id, record.accountId, record.serverId, record.playerKey, record.at, storedFields(record), finished ? 0 : 1);
      if (finished) this.log(record);
      this.added += 1;
      if (this.added % PRUNE_EVERY === 0) this.s.prune.run(record.accountId, Number(result.lastInsertRowid) - REQUESTS_KEPT);
      return record;
    });
  }

  /** Saves the progress of an open request; answers false when it is not open (any more). */
  update(record: RequestRecord): boolean {
    return this.host.transaction(() => {
      const finished = isFinished(record.status);
      if (this.s.update.run(storedFields(record), finished ? 0 : 1, record.id).changes === 0) return false;
      if (finished) this.log(record);
      return true;
    });
  }

  /** The newest requests, newest first; null when `before` names no request of the account. */
  latest(query: RequestQuery): RequestRecord[] | null {
    const clauses = ['account_id = ?'];
    const params: unknown[] = [query.accountId];
    if (query.scope !== null) {
      clauses.push(query.scope.length === 0 ? '0' : `server_id IN (${query.scope.map(() => '?').join(', ')})`);
      params.push(...query.scope);
    }
    if (query.before !== null) {
      const found = this.s.seqOf.get(query.accountId, query.before) as { seq: number } | undefined;
      if (!found) return null;
      clauses.push('seq < ?');
      params.push(found.seq);
    }
    const sql = `SELECT id, account_id, server_id, player, at, record FROM requests WHERE ${clauses.join(' AND ')} ORDER BY seq DESC LIMIT ?`;
    return (this.db.prepare(sql).all(...params, query.limit) as RequestRow[]).map(recordFrom);
  }

  /** Requests still being carried out, of every account, oldest first. */
  openRequests(limit = 1000): RequestRecord[] {
    return (this.s.open.all(limit) as RequestRow[]).map(recordFrom);
  }

  private log(record: RequestRecord): void {
    this.logs.add({
      accountId: record.accountId,
      type: 'request',
      at: record.at,
      serverId: record.serverId,
      player: record.playerKey,
      data: {
        player: record.player === null ? null : { key: record.playerKey, name: record.player.name, tribe: record.player.tribe },
        command: record.command,
        name: record.kit,
        status: record.status,
        total: record.total,
        done: record.done,
        detail: record.detail ?? '',
        rawDetail: record.rawDetail ?? '',
      },
    });
  }
}
