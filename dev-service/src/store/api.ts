import type { Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';

export interface ApiKeyRecord {
  readonly id: string;
  readonly accountId: string;
  name: string;
  readonly prefix: string;
  scopes: string[];
  serverIds: string[] | null;
  ipAllow: string[] | null;
  disabled: boolean;
  lastUsedAt: Millis | null;
  lastUsedIp: string | null;
  readonly createdBy: string;
  readonly createdAt: Millis;
}

export interface ApiWebhookRecord {
  readonly id: string;
  readonly accountId: string;
  readonly url: string;
  readonly events: string[];
  /** Name of the key it was made through; null when made in the app. */
  readonly key: string | null;
  /** Id of that key, so a key lists and removes only its own webhooks; absent for webhooks made in the app. */
  readonly keyId?: string;
  /** When it was made: it gets only what happened since. Absent in webhooks stored before it was kept. */
  readonly createdAt?: Millis;
  disabled: boolean;
  failures: number;
  lastError: string | null;
}

export interface ApiCallRecord {
  readonly id: string;
  readonly accountId: string;
  readonly at: Millis;
  readonly key: string;
  readonly action: string;
  readonly status: string;
  readonly serverId: string | null;
  readonly xuid: string | null;
  readonly detail: string | null;
  readonly rawDetail: string | null;
}

/** Calls kept per account. */
export const API_CALLS_KEPT = 500;

/** Actions with a daily limit: their calls of the last day are kept past `API_CALLS_KEPT`, or the limit could be dodged. */
export const LIMITED_ACTIONS = ['players.clear-inventory', 'tribes.destroy'] as const; // the keys of DAILY_LIMITS
const DAY_MS = 24 * 3_600_000;

/** A log entry as the webhooks read it. */
export interface GameLogRow {
  readonly seq: number;
  readonly accountId: string;
  readonly type: string;
  readonly at: Millis;
  readonly serverId: string;
  readonly player: string;
  readonly data: Record<string, unknown>;
}

/** A player seen joining or leaving, with the server of that move. */
export interface PlayerMoveRow {
  readonly key: string;
  readonly xuid: string | null;
  readonly gamertag: string | null;
  readonly name: string | null;
  readonly online: boolean;
  readonly lastSeen: Millis;
  readonly serverId: string | null;
}

export interface ApiHost {
  transaction<T>(fn: () => T): T;
  newId(prefix: string): string;
}

function parsed<T>(text: string): T {
  return JSON.parse(text) as T;
}

function prepareAll(db: SqliteDatabase) {
  return {
    keysOf: db.prepare('SELECT record FROM api_keys WHERE account_id = ? ORDER BY seq'),
    keyByHash: db.prepare('SELECT record FROM api_keys WHERE token_hash = ?'),
    addKey: db.prepare('INSERT INTO api_keys (id, account_id, token_hash, record) VALUES (?, ?, ?, ?)'),
    saveKey: db.prepare('UPDATE api_keys SET record = ? WHERE id = ?'),
    dropKey: db.prepare('DELETE FROM api_keys WHERE id = ?'),
    hooksOf: db.prepare('SELECT record FROM api_webhooks WHERE account_id = ? ORDER BY seq'),
    hook: db.prepare('SELECT record, secret_sealed FROM api_webhooks WHERE id = ? AND account_id = ?'),
    addHook: db.prepare('INSERT INTO api_webhooks (id, account_id, secret_sealed, record) VALUES (?, ?, ?, ?)'),
    saveHook: db.prepare('UPDATE api_webhooks SET record = ? WHERE id = ?'),
    dropHook: db.prepare('DELETE FROM api_webhooks WHERE id = ?'),
    callsOf: db.prepare('SELECT record FROM api_calls WHERE account_id = ? ORDER BY seq DESC LIMIT ?'),
    addCall: db.prepare('INSERT INTO api_calls (id, account_id, record) VALUES (?, ?, ?)'),
    pruneCalls: db.prepare(`DELETE FROM api_calls WHERE account_id = ? AND seq <= (SELECT seq FROM api_calls
      WHERE account_id = ? ORDER BY seq DESC LIMIT 1 OFFSET ?)
      AND NOT (json_extract(record, '$.action') IN (${LIMITED_ACTIONS.map((a) => `'${a}'`).join(', ')}) AND json_extract(record, '$.at') >= ?)`),
    doneSince: db.prepare(`SELECT COUNT(*) AS n FROM api_calls WHERE account_id = ? AND json_extract(record, '$.action') = ?
      AND json_extract(record, '$.status') = 'done' AND json_extract(record, '$.at') >= ?`),
    activeHooks: db.prepare('SELECT record, secret_sealed FROM api_webhooks ORDER BY seq'),
    newestLog: db.prepare('SELECT COALESCE(MAX(seq), 0) AS seq FROM log_entries'),
    logsAfter: db.prepare(`SELECT seq, account_id, type, at, server_id, player, data FROM log_entries
      WHERE seq > ? AND type IN ('request', 'moderation', 'points', 'osd') ORDER BY seq LIMIT ?`),
    newestCall: db.prepare('SELECT COALESCE(MAX(seq), 0) AS seq FROM api_calls'),
    callsAfter: db.prepare('SELECT seq, record FROM api_calls WHERE seq > ? ORDER BY seq LIMIT ?'),
    playerMoves: db.prepare(`SELECT p.key, p.xuid, p.gamertag, p.name, p.online, p.last_seen,
      (SELECT s.server_id FROM player_servers s WHERE s.account_id = p.account_id AND s.key = p.key
        ORDER BY s.last_seen DESC LIMIT 1) AS server_id
      FROM players p WHERE p.account_id = ? AND p.last_seen > ? AND p.last_seen <= ? ORDER BY p.last_seen LIMIT ?`),
  };
}

/** API keys, webhooks and the call log, read from the database when asked for. */
export class ApiStore {
  private readonly s: ReturnType<typeof prepareAll>;

  constructor(
    db: SqliteDatabase,
    private readonly host: ApiHost,
  ) {
    this.s = prepareAll(db);
  }

  keysOf(accountId: string): ApiKeyRecord[] {
    return (this.s.keysOf.all(accountId) as { record: string }[]).map((row) => parsed<ApiKeyRecord>(row.record));
  }

  keyByHash(hashHex: string): ApiKeyRecord | null {
    const row = this.s.keyByHash.get(hashHex) as { record: string } | undefined;
    return row ? parsed<ApiKeyRecord>(row.record) : null;
  }

  addKey(key: Omit<ApiKeyRecord, 'id'>, hashHex: string): ApiKeyRecord {
    return this.host.transaction(() => {
      const stored: ApiKeyRecord = { id: this.host.newId('key'), ...key };
      this.s.addKey.run(stored.id, stored.accountId, hashHex, JSON.stringify(stored));
      return stored;
    });
  }

  /** Writes over a key that still exists; false (nothing written) when it is gone. */
  saveKey(key: ApiKeyRecord): boolean {
    return this.host.transaction(() => this.s.saveKey.run(JSON.stringify(key), key.id).changes > 0);
  }

  dropKey(id: string): void {
    this.host.transaction(() => this.s.dropKey.run(id));
  }

  webhooksOf(accountId: string): ApiWebhookRecord[] {
    return (this.s.hooksOf.all(accountId) as { record: string }[]).map((row) => parsed<ApiWebhookRecord>(row.record));
  }

  webhook(accountId: string, id: string): { hook: ApiWebhookRecord; secretSealed: string } | null {
    const row = this.s.hook.get(id, accountId) as { record: string; secret_sealed: string } | undefined;
    return row ? { hook: parsed<ApiWebhookRecord>(row.record), secretSealed: row.secret_sealed } : null;
  }

  addWebhook(hook: Omit<ApiWebhookRecord, 'id'>, secretSealed: string): ApiWebhookRecord {
    return this.host.transaction(() => {
      const stored: ApiWebhookRecord = { id: this.host.newId('whk'), ...hook };
      this.s.addHook.run(stored.id, stored.accountId, secretSealed, JSON.stringify(stored));
      return stored;
    });
  }

  /** Writes over a webhook that still exists; false (nothing written) when it is gone. */
  saveWebhook(hook: ApiWebhookRecord): boolean {
    return this.host.transaction(() => this.s.saveHook.run(JSON.stringify(hook), hook.id).changes > 0);
  }

  dropWebhook(id: string): void {
    this.host.transaction(() => this.s.dropHook.run(id));
  }

  /** Newest first. */
  callsOf(accountId: string, limit: number): ApiCallRecord[] {
    return (this.s.callsOf.all(accountId, limit) as { record: string }[]).map((row) => parsed<ApiCallRecord>(row.record));
  }

  addCall(call: Omit<ApiCallRecord, 'id'>): ApiCallRecord {
    return this.host.transaction(() => {
      const stored: ApiCallRecord = { id: this.host.newId('call'), ...call };
      this.s.addCall.run(stored.id, stored.accountId, JSON.stringify(stored));
      this.s.pruneCalls.run(call.accountId, call.accountId, API_CALLS_KEPT, call.at - DAY_MS);
      return stored;
    });
  }

  /** How many calls of a limited action were done for the account since `since`. */
  doneSince(accountId: string, action: string, since: Millis): number {
    return (this.s.doneSince.get(accountId, action, since) as { n: number }).n;
  }

  /** Every webhook that is not paused, of every account, with its sealed secret. */
  activeWebhooks(): { hook: ApiWebhookRecord; secretSealed: string }[] {
    return (this.s.activeHooks.all() as { record: string; secret_sealed: string }[])
      .map((row) => ({ hook: parsed<ApiWebhookRecord>(row.record), secretSealed: row.secret_sealed }))
      .filter((entry) => !entry.hook.disabled);
  }

  /** The newest log seq and call seq: where reading new game events starts. */
  newestSeqs(): { log: number; call: number } {
    return { log: (this.s.newestLog.get() as { seq: number }).seq, call: (this.s.newestCall.get() as { seq: number }).seq };
  }

  /** Log entries that can become webhook events (commands, points, trackers), oldest first. */
  logsAfter(seq: number, limit: number): GameLogRow[] {
    const rows = this.s.logsAfter.all(seq, limit) as { seq: number; account_id: string; type: string; at: number; server_id: string; player: string; data: string }[];
    return rows.map((row) => ({ seq: row.seq, accountId: row.account_id, type: row.type, at: row.at, serverId: row.server_id, player: row.player, data: parsed<Record<string, unknown>>(row.data) }));
  }

  /** Calls made after `seq`, oldest first, with their seq. */
  callsAfter(seq: number, limit: number): { seq: number; call: ApiCallRecord }[] {
    return (this.s.callsAfter.all(seq, limit) as { seq: number; record: string }[]).map((row) => ({ seq: row.seq, call: parsed<ApiCallRecord>(row.record) }));
  }

  /** Players of the account last seen in (after, upTo], oldest first: each a join (online) or a leave. */
  playerMoves(accountId: string, after: Millis, upTo: Millis, limit: number): PlayerMoveRow[] {
    const rows = this.s.playerMoves.all(accountId, after, upTo, limit) as { key: string; xuid: string | null; gamertag: string | null; name: string | null; online: number; last_seen: number; server_id: string | null }[];
    return rows.map((row) => ({ key: row.key, xuid: row.xuid, gamertag: row.gamertag, name: row.name, online: row.online === 1, lastSeen: row.last_seen, serverId: row.server_id }));
  }
}
