import type BetterSqlite3 from 'better-sqlite3';
import type { Session, User } from './types.ts';
import type { SqliteDatabase } from './database.ts';

/** What removing a user needs of the main store: its transactions, its records in memory and dropping a session. */
export interface UserRecordsHost {
  transaction<T>(fn: () => T): T;
  readonly users: Map<string, User>;
  readonly sessions: Map<string, Session>;
  dropSession(sessionId: string): void;
}

/** Removal of account users for good; adding and changing them go through the main store's `saveUser`. */
export class UserRecords {
  private readonly statements: { dropDevices: BetterSqlite3.Statement; dropUser: BetterSqlite3.Statement };

  constructor(
    db: SqliteDatabase,
    private readonly host: UserRecordsHost,
  ) {
    this.statements = {
      dropDevices: db.prepare('DELETE FROM user_devices WHERE user_id = ?'),
      dropUser: db.prepare('DELETE FROM users WHERE id = ?'),
    };
  }

  /**
   * Removes the user with its sessions (and so their tokens) and known devices, in one transaction. Answers the ids
   * of the sessions that went, so their live feeds can be closed once it committed.
   */
  remove(userId: string): string[] {
    return this.host.transaction(() => {
      const ended: string[] = [];
      for (const session of [...this.host.sessions.values()]) {
        if (session.userId !== userId) continue;
        this.host.dropSession(session.id);
        ended.push(session.id);
      }
      this.statements.dropDevices.run(userId);
      this.statements.dropUser.run(userId);
      this.host.users.delete(userId);
      return ended;
    });
  }
}
