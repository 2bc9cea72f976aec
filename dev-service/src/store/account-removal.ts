import type { SqliteDatabase } from './database.ts';

/** What removing an account needs of the main store. */
export interface AccountRemovalHost {
  transaction<T>(fn: () => T): T;
  /** Reads every record into memory again, after rows went behind its back. */
  reloadAll(): void;
  readonly logs: { clear(): void };
}

/** The account's bots go back to the operators' pool, stopped and on no server. */
const POOL_STATE = 'idle';

/**
 * Deletes a customer account with everything it holds, in one transaction: every row of every table that has an
 * `account_id` (so records added by later store steps go too), the users' sessions, tokens and devices, and the log's
 * search rows. Its bots are the operators' machines: they return to the pool instead.
 */
export class AccountRemoval {
  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: AccountRemovalHost,
  ) {}

  remove(accountId: string): void {
    const db = this.db;
    const tables = (db.prepare(`SELECT m.name AS name FROM sqlite_master m WHERE m.type = 'table'
      AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'account_id')`).all() as { name: string }[])
      .map((row) => row.name)
      .filter((name) => name !== 'bots' && name !== 'users');
    const quote = (name: string) => `"${name.replaceAll('"', '""')}"`;
    try {
      this.host.transaction(() => {
        // Rows go in any order; the references are checked once, at the commit.
        db.pragma('defer_foreign_keys = ON');
        const users = 'SELECT id FROM users WHERE account_id = ?';
        db.prepare('DELETE FROM log_search WHERE rowid IN (SELECT seq FROM log_entries WHERE account_id = ?)').run(accountId);
        db.prepare(`DELETE FROM session_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id IN (${users}))`).run(accountId);
        db.prepare(`DELETE FROM sessions WHERE user_id IN (${users})`).run(accountId);
        db.prepare(`DELETE FROM user_devices WHERE user_id IN (${users})`).run(accountId);
        db.prepare(`UPDATE bots SET account_id = NULL, server_id = NULL, state = ?, auto_join = 0, start_requested = 0,
          starts_at = NULL WHERE account_id = ?`).run(POOL_STATE, accountId);
        for (const table of tables) {
          if (table !== 'accounts') db.prepare(`DELETE FROM ${quote(table)} WHERE account_id = ?`).run(accountId);
        }
        db.prepare('DELETE FROM users WHERE account_id = ?').run(accountId);
        db.prepare('DELETE FROM accounts WHERE id = ?').run(accountId);
      });
    } finally {
      // Memory follows the database whether the removal committed or rolled back.
      this.host.reloadAll();
      this.host.logs.clear();
    }
  }
}
