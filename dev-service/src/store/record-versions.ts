import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';

/**
 * The kinds of records saved whole by a screen. Settings kept one per account use the id '' (or the tracker's
 * kind, say).
 */
export type VersionedKind =
  | 'kit' | 'place' | 'command' | 'hunt' | 'giveaway' | 'pool' | 'boost' | 'user' | 'apiKey' | 'webhook'
  | 'economy' | 'chatFilter' | 'nameFilter' | 'crosschat' | 'tracker' | 'signInAlert';

/** What the versions need of the main store: its transactions. */
export interface VersionsHost {
  transaction<T>(fn: () => T): T;
}

/** Versions start here; a record that was never saved since it was made has no row and is at this version. */
export const FIRST_VERSION = 1;

/**
 * The version of each record a screen saves whole: 1 when made, one more at each save through the interface. The
 * service's own changes (run times, counters) leave it as it is, so they never refuse a user's save.
 */
export class RecordVersions {
  private readonly statements: Record<'one' | 'all' | 'bump' | 'drop', BetterSqlite3.Statement>;

  constructor(
    db: SqliteDatabase,
    private readonly host: VersionsHost,
  ) {
    this.statements = {
      one: db.prepare('SELECT version FROM record_versions WHERE account_id = ? AND kind = ? AND id = ?'),
      all: db.prepare('SELECT id, version FROM record_versions WHERE account_id = ? AND kind = ?'),
      bump: db.prepare(`INSERT INTO record_versions (account_id, kind, id, version) VALUES (?, ?, ?, ${FIRST_VERSION + 1})
        ON CONFLICT (account_id, kind, id) DO UPDATE SET version = version + 1 RETURNING version`),
      drop: db.prepare('DELETE FROM record_versions WHERE account_id = ? AND kind = ? AND id = ?'),
    };
  }

  versionOf(accountId: string, kind: VersionedKind, id: string): number {
    const row = this.statements.one.get(accountId, kind, id) as { version: number } | undefined;
    return row?.version ?? FIRST_VERSION;
  }

  /** Every version of the account's records of one kind, by id (those at the first version are left out). */
  versionsOf(accountId: string, kind: VersionedKind): ReadonlyMap<string, number> {
    const rows = this.statements.all.all(accountId, kind) as { id: string; version: number }[];
    return new Map(rows.map((row) => [row.id, row.version]));
  }

  /** Counts one more save; answers the new version. */
  bump(accountId: string, kind: VersionedKind, id: string): number {
    return this.host.transaction(() => (this.statements.bump.get(accountId, kind, id) as { version: number }).version);
  }

  /** Forgets the version of a deleted record. */
  drop(accountId: string, kind: VersionedKind, id: string): void {
    this.host.transaction(() => this.statements.drop.run(accountId, kind, id));
  }
}
