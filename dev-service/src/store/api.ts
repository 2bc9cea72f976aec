import type { Millis } from '../store.ts';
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
      WHERE account_id = ? ORDER BY seq DESC LIMIT 1 OFFSET ?)`),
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

  saveKey(key: ApiKeyRecord): void {
    this.host.transaction(() => this.s.saveKey.run(JSON.stringify(key), key.id));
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

  saveWebhook(hook: ApiWebhookRecord): void {
    this.host.transaction(() => this.s.saveHook.run(JSON.stringify(hook), hook.id));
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
      this.s.pruneCalls.run(call.accountId, call.accountId, API_CALLS_KEPT);
      return stored;
    });
  }
}
