import type { SqliteDatabase } from './database.ts';
import { inSteps, type StepOptions } from './steps.ts';

/** What removing an account needs of the main store. */
export interface AccountRemovalHost {
  transaction<T>(fn: () => T): T;
  /** Reads every record into memory again, after rows went behind its back. */
  reloadAll(): void;
  readonly logs: { clear(): void; searchRowsDropped(): void };
}

/** The account's bots go back to the operators' pool, stopped and on no server. */
const POOL_STATE = 'idle';

const quote = (name: string) => `"${name.replaceAll('"', '""')}"`;

/**
 * The tables that grow with play, by the tens of thousands of rows, and that nothing acts on by itself: they may go
 * after the account, in steps. Everything else goes with it.
 */
const HISTORY_TABLES: ReadonlySet<string> = new Set(['log_entries', 'players', 'player_servers', 'wallets', 'ledger']);

/**
 * Deletes a customer account with everything it holds: every row of every table that has an `account_id` (so
 * records added by later store steps go too), the users' sessions, tokens and devices, and the log's search rows.
 * Its bots are the operators' machines: they return to the pool instead.
 *
 * The account, its people and its settings go in one transaction, so from then on it no longer exists for anyone.
 * Its history (log, players, wallets and ledger: tens of thousands of rows, none of them referring to the account
 * by a foreign key) then goes in steps between other requests, as a wipe does; rows a stopped process left behind
 * go when the store opens next (`purgeLeftovers`).
 */
export class AccountRemoval {
  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: AccountRemovalHost,
  ) {}

  /** Removes the account at once and its history in steps; resolves once nothing of it is left. */
  remove(accountId: string, steps: StepOptions = {}): Promise<void> {
    const db = this.db;
    const { owned, history } = this.tables();
    try {
      this.host.transaction(() => {
        // Rows go in any order; the references are checked once, at the commit.
        db.pragma('defer_foreign_keys = ON');
        const users = 'SELECT id FROM users WHERE account_id = ?';
        db.prepare(`DELETE FROM session_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id IN (${users}))`).run(accountId);
        db.prepare(`DELETE FROM sessions WHERE user_id IN (${users})`).run(accountId);
        db.prepare(`DELETE FROM user_devices WHERE user_id IN (${users})`).run(accountId);
        db.prepare(`UPDATE bots SET account_id = NULL, server_id = NULL, state = ?, auto_join = 0, start_requested = 0,
          starts_at = NULL WHERE account_id = ?`).run(POOL_STATE, accountId);
        for (const table of owned) db.prepare(`DELETE FROM ${quote(table)} WHERE account_id = ?`).run(accountId);
        db.prepare('DELETE FROM users WHERE account_id = ?').run(accountId);
        db.prepare('DELETE FROM accounts WHERE id = ?').run(accountId);
      });
    } finally {
      // Memory follows the database whether the removal committed or rolled back.
      this.host.reloadAll();
      this.host.logs.clear();
    }
    return this.purgeHistory(accountId, history, steps);
  }

  /** Removes, in steps, the history of accounts that no longer exist (a removal the process did not finish). */
  async purgeLeftovers(steps: StepOptions = {}): Promise<number> {
    const { history } = this.tables();
    const gone = new Set<string>();
    for (const table of history) {
      const rows = this.db.prepare(`SELECT DISTINCT account_id FROM ${quote(table)} WHERE account_id NOT IN (SELECT id FROM accounts)`).pluck().all() as string[];
      for (const accountId of rows) gone.add(accountId);
    }
    for (const accountId of gone) await this.purgeHistory(accountId, history, steps);
    return gone.size;
  }

  /**
   * The tables with an `account_id`: `owned` rows refer to the account by a foreign key (and go with it), `history`
   * rows do not (and may go after it).
   */
  private tables(): { owned: string[]; history: string[] } {
    const rows = this.db.prepare(`SELECT m.name AS name,
        EXISTS (SELECT 1 FROM pragma_foreign_key_list(m.name) f WHERE f."table" = 'accounts') AS referring,
        (SELECT t.wr FROM pragma_table_list(m.name) t) AS withoutRowid
      FROM sqlite_master m WHERE m.type = 'table'
        AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'account_id')`).all() as { name: string; referring: number; withoutRowid: number }[];
    const candidates = rows.filter((row) => !['bots', 'users', 'accounts'].includes(row.name));
    // A table without rowids cannot be cleared a batch at a time by rowid: it goes with the account.
    const later = (row: { name: string; referring: number; withoutRowid: number }) => HISTORY_TABLES.has(row.name) && row.referring === 0 && row.withoutRowid === 0;
    return { owned: candidates.filter((row) => !later(row)).map((row) => row.name), history: candidates.filter(later).map((row) => row.name) };
  }

  private async purgeHistory(accountId: string, tables: readonly string[], steps: StepOptions): Promise<void> {
    const transaction = <T>(fn: () => T): T => this.host.transaction(fn);
    const db = this.db;
    // Log entries take their search rows with them.
    if (tables.includes('log_entries')) {
      const seqs = db.prepare('SELECT seq FROM log_entries WHERE account_id = ? LIMIT ?').pluck();
      const dropSearch = db.prepare('DELETE FROM log_search WHERE rowid = ?');
      const dropEntry = db.prepare('DELETE FROM log_entries WHERE seq = ?');
      await inSteps(transaction, (limit) => {
        const batch = seqs.all(accountId, limit) as number[];
        for (const seq of batch) {
          dropSearch.run(seq);
          dropEntry.run(seq);
        }
        return { counted: batch.length, done: batch.length < limit };
      }, steps);
      this.host.logs.searchRowsDropped();
    }
    for (const table of tables.filter((name) => name !== 'log_entries')) {
      const drop = db.prepare(`DELETE FROM ${quote(table)} WHERE rowid IN (SELECT rowid FROM ${quote(table)} WHERE account_id = ? LIMIT ?)`);
      await inSteps(transaction, (limit) => {
        const removed = drop.run(accountId, limit).changes;
        return { counted: removed, done: removed < limit };
      }, steps);
    }
    this.host.logs.clear();
  }
}
