import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { AddressSealer } from './sealed-addresses.ts';

/** A record the screens edit as a whole: its id and its fields as JSON. */
export interface RewardRecord {
  readonly id: string;
  readonly accountId: string;
  readonly fields: Record<string, unknown>;
}

/** What the rewards store needs of the main store: its transactions and its ids. */
export interface RewardsHost {
  transaction<T>(fn: () => T): T;
  newId(prefix: string): string;
  /** Webhook addresses in the economy settings are kept sealed. */
  readonly addresses: AddressSealer;
}

/** The tables of records kept in the order of creation. */
const LIST_TABLES = { kit: 'kits', place: 'teleport_places' } as const;
export type RewardListKind = keyof typeof LIST_TABLES;

interface RecordRow {
  id: string;
  account_id: string;
  record: string;
}

function parsed(text: string): Record<string, unknown> | null {
  try {
    const value = JSON.parse(text) as unknown;
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/**
 * What players can do in game: the account's economy settings, its kits, its built-in chat commands and its
 * teleport places. Read from the database on each request (these are small and read rarely); every write joins the
 * main store's transaction. A row whose JSON cannot be read is skipped.
 */
export class RewardsStore {
  private readonly statements: Record<string, BetterSqlite3.Statement>;

  constructor(
    db: SqliteDatabase,
    private readonly host: RewardsHost,
  ) {
    this.statements = {
      economyOf: db.prepare('SELECT record FROM economy_settings WHERE account_id = ?'),
      saveEconomy: db.prepare(`INSERT INTO economy_settings (account_id, record) VALUES (?, ?)
        ON CONFLICT (account_id) DO UPDATE SET record = excluded.record`),
      commandsOf: db.prepare('SELECT name, record FROM chat_commands WHERE account_id = ? ORDER BY position'),
      saveCommand: db.prepare(`INSERT INTO chat_commands (account_id, name, position, record) VALUES (?, ?, ?, ?)
        ON CONFLICT (account_id, name) DO UPDATE SET record = excluded.record`),
    };
    for (const [kind, table] of Object.entries(LIST_TABLES)) {
      this.statements[`${kind}List`] = db.prepare(`SELECT id, account_id, record FROM ${table} WHERE account_id = ? ORDER BY seq`);
      this.statements[`${kind}One`] = db.prepare(`SELECT id, account_id, record FROM ${table} WHERE id = ? AND account_id = ?`);
      this.statements[`${kind}Insert`] = db.prepare(`INSERT INTO ${table} (id, account_id, record) VALUES (?, ?, ?)`);
      this.statements[`${kind}Update`] = db.prepare(`UPDATE ${table} SET record = ? WHERE id = ? AND account_id = ?`);
      this.statements[`${kind}Drop`] = db.prepare(`DELETE FROM ${table} WHERE id = ? AND account_id = ?`);
    }
  }

  private statement(name: string): BetterSqlite3.Statement {
    const found = this.statements[name];
    if (!found) throw new Error(`no statement ${name}`);
    return found;
  }

  /** The account's economy settings as stored, or null when it has none yet. */
  economyOf(accountId: string): Record<string, unknown> | null {
    const row = this.statement('economyOf').get(accountId) as { record: string } | undefined;
    const record = row ? parsed(row.record) : null;
    return record ? this.host.addresses.open(record) : null;
  }

  saveEconomy(accountId: string, settings: Record<string, unknown>): void {
    this.host.transaction(() => this.statement('saveEconomy').run(accountId, JSON.stringify(this.host.addresses.seal(settings))));
  }

  /** The account's chat commands in their fixed order, each with its name. */
  commandsOf(accountId: string): Record<string, unknown>[] {
    const rows = this.statement('commandsOf').all(accountId) as { name: string; record: string }[];
    return rows.flatMap((row) => {
      const fields = parsed(row.record);
      return fields ? [{ ...fields, name: row.name }] : [];
    });
  }

  /** Stores a command; a new name goes after the account's others. */
  saveCommand(accountId: string, name: string, position: number, fields: Record<string, unknown>): void {
    this.host.transaction(() => this.statement('saveCommand').run(accountId, name, position, JSON.stringify(fields)));
  }

  listOf(kind: RewardListKind, accountId: string): RewardRecord[] {
    const rows = this.statement(`${kind}List`).all(accountId) as RecordRow[];
    return rows.flatMap((row) => {
      const fields = parsed(row.record);
      return fields ? [{ id: row.id, accountId: row.account_id, fields }] : [];
    });
  }

  /** The record of the account with this id; another account's record is unknown here. */
  recordOf(kind: RewardListKind, accountId: string, id: string): RewardRecord | null {
    const row = this.statement(`${kind}One`).get(id, accountId) as RecordRow | undefined;
    const fields = row ? parsed(row.record) : null;
    return row && fields ? { id: row.id, accountId: row.account_id, fields } : null;
  }

  addRecord(kind: RewardListKind, accountId: string, fields: Record<string, unknown>, id?: string): RewardRecord {
    return this.host.transaction(() => {
      const record: RewardRecord = { id: id ?? this.host.newId(kind), accountId, fields };
      this.statement(`${kind}Insert`).run(record.id, accountId, JSON.stringify(fields));
      return record;
    });
  }

  /** Replaces the fields of a record that still exists; false (nothing written) when it is gone. */
  saveRecord(kind: RewardListKind, record: RewardRecord): boolean {
    return this.host.transaction(() => this.statement(`${kind}Update`).run(JSON.stringify(record.fields), record.id, record.accountId).changes > 0);
  }

  dropRecord(kind: RewardListKind, accountId: string, id: string): void {
    this.host.transaction(() => this.statement(`${kind}Drop`).run(id, accountId));
  }
}
