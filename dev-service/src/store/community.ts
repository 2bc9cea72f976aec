import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { AddressSealer } from './sealed-addresses.ts';

/** What the community store needs of the main store: its transactions and its ids. */
export interface CommunityHost {
  transaction<T>(fn: () => T): T;
  newId(prefix: string): string;
  /** Webhook addresses in the settings and boosts are kept sealed. */
  readonly addresses: AddressSealer;
}

/** The settings records kept one per account. */
export type CommunitySettingsKind = 'crosschat' | 'chatFilter' | 'nameFilter' | 'trackers' | 'bosses';

/** What a bot last saw of one Ragnarok boss on one server. */
export interface BossRecord {
  readonly serverId: string;
  /** The server's name as the game shows it, when the bot read one. */
  readonly serverName: string | null;
  readonly boss: 'golem' | 'icequeen';
  /** "unknown", "ready", or another word while the boss cannot be fought. */
  readonly status: string;
  /** Milliseconds since the epoch. */
  readonly readyAt: number | null;
  readonly checkedAt: number | null;
}

const isBoss = (value: unknown): value is BossRecord => {
  const v = value as Partial<BossRecord> | null;
  return (
    typeof v === 'object' && v !== null && typeof v.serverId === 'string' && (v.boss === 'golem' || v.boss === 'icequeen') && typeof v.status === 'string' &&
    (v.serverName === null || typeof v.serverName === 'string') && (v.readyAt === null || typeof v.readyAt === 'number') && (v.checkedAt === null || typeof v.checkedAt === 'number')
  );
};

/** A boost as stored: its id and its fields as JSON. */
export interface StoredBoost {
  readonly id: string;
  readonly fields: Record<string, unknown>;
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
 * Cross-chat, the moderation filters, the trackers and the boosts of each account. Read from the database on each
 * request (small and read rarely); every write joins the main store's transaction. A row whose JSON cannot be read
 * counts as missing.
 */
export class CommunityStore {
  private readonly statements: {
    settingsOf: BetterSqlite3.Statement;
    saveSettings: BetterSqlite3.Statement;
    boostList: BetterSqlite3.Statement;
    boostInsert: BetterSqlite3.Statement;
    boostUpdate: BetterSqlite3.Statement;
    boostDrop: BetterSqlite3.Statement;
  };

  constructor(
    db: SqliteDatabase,
    private readonly host: CommunityHost,
  ) {
    this.statements = {
      settingsOf: db.prepare('SELECT record FROM community_settings WHERE account_id = ? AND kind = ?'),
      saveSettings: db.prepare(`INSERT INTO community_settings (account_id, kind, record) VALUES (?, ?, ?)
        ON CONFLICT (account_id, kind) DO UPDATE SET record = excluded.record`),
      boostList: db.prepare('SELECT id, record FROM boosts WHERE account_id = ? ORDER BY seq'),
      boostInsert: db.prepare('INSERT INTO boosts (id, account_id, record) VALUES (?, ?, ?)'),
      boostUpdate: db.prepare('UPDATE boosts SET record = ? WHERE id = ? AND account_id = ?'),
      boostDrop: db.prepare('DELETE FROM boosts WHERE id = ? AND account_id = ?'),
    };
  }

  /** The account's record of that kind, or null when it has none (or it cannot be read). */
  settingsOf(accountId: string, kind: CommunitySettingsKind): Record<string, unknown> | null {
    const row = this.statements.settingsOf.get(accountId, kind) as { record: string } | undefined;
    const record = row ? parsed(row.record) : null;
    return record ? this.host.addresses.open(record) : null;
  }

  saveSettings(accountId: string, kind: CommunitySettingsKind, record: Record<string, unknown>): void {
    this.host.transaction(() => this.statements.saveSettings.run(accountId, kind, JSON.stringify(this.host.addresses.seal(record))));
  }

  /** The boss timers the account's bots last saw; records that no longer read are left out. */
  bossesOf(accountId: string): BossRecord[] {
    const list = this.settingsOf(accountId, 'bosses')?.list;
    return Array.isArray(list) ? list.filter(isBoss) : [];
  }

  saveBosses(accountId: string, bosses: readonly BossRecord[]): void {
    this.saveSettings(accountId, 'bosses', { list: bosses });
  }

  /** The account's boosts in the order they were added. */
  boosts(accountId: string): StoredBoost[] {
    const rows = this.statements.boostList.all(accountId) as { id: string; record: string }[];
    const result: StoredBoost[] = [];
    for (const row of rows) {
      const fields = parsed(row.record);
      if (fields) result.push({ id: row.id, fields: this.host.addresses.open(fields) });
    }
    return result;
  }

  addBoost(accountId: string, fields: Record<string, unknown>): string {
    return this.host.transaction(() => {
      const id = this.host.newId('bst');
      this.statements.boostInsert.run(id, accountId, JSON.stringify(this.host.addresses.seal(fields)));
      return id;
    });
  }

  /** False when the account has no boost with that id. */
  saveBoost(accountId: string, id: string, fields: Record<string, unknown>): boolean {
    return this.host.transaction(() => this.statements.boostUpdate.run(JSON.stringify(this.host.addresses.seal(fields)), id, accountId).changes > 0);
  }

  dropBoost(accountId: string, id: string): boolean {
    return this.host.transaction(() => this.statements.boostDrop.run(id, accountId).changes > 0);
  }
}
