import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { AuditRecord } from './history.ts';

interface AuditRow {
  id: string;
  account_id: string | null;
  at: number;
  by: string;
  action: string;
  detail: string;
}

/** The change history across every account, as the operators read it; writes go through the history store. */
export class AdminHistoryStore {
  private readonly statements: { everyAccount: BetterSqlite3.Statement; oneAccount: BetterSqlite3.Statement };

  constructor(db: SqliteDatabase) {
    this.statements = {
      // Newest first on the primary key, or on the per-account index.
      everyAccount: db.prepare('SELECT * FROM audit ORDER BY seq DESC LIMIT ?'),
      oneAccount: db.prepare('SELECT * FROM audit WHERE account_id = ? ORDER BY seq DESC LIMIT ?'),
    };
  }

  /** The latest changes of one account, or of the whole service (platform changes included) when `accountId` is null. */
  latest(accountId: string | null, limit: number): AuditRecord[] {
    const rows = (accountId === null ? this.statements.everyAccount.all(limit) : this.statements.oneAccount.all(accountId, limit)) as AuditRow[];
    return rows.map((row) => ({ id: row.id, accountId: row.account_id, at: row.at, by: row.by, action: row.action, detail: row.detail }));
  }
}
