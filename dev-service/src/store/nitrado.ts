import type BetterSqlite3 from 'better-sqlite3';
import type { Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';

/** A Nitrado long-life token linked to an account; the token itself is kept sealed (see `SecretBox`). */
export interface NitradoLink {
  readonly id: string;
  readonly accountId: string;
  readonly label: string;
  readonly last4: string;
  readonly tokenSealed: string;
  /** The Nitrado service ids the token held at its last read, to tell which servers left it. */
  readonly serviceIds: readonly number[];
  readonly createdAt: Millis;
}

interface LinkRow {
  id: string;
  account_id: string;
  label: string;
  last4: string;
  token_sealed: string;
  service_ids: string;
  created_at: number;
}

function linkFrom(row: LinkRow): NitradoLink {
  const ids = JSON.parse(row.service_ids) as unknown;
  return {
    id: row.id,
    accountId: row.account_id,
    label: row.label,
    last4: row.last4,
    tokenSealed: row.token_sealed,
    serviceIds: Array.isArray(ids) ? ids.filter((id): id is number => Number.isInteger(id)) : [],
    createdAt: row.created_at,
  };
}

export interface NitradoHost {
  transaction<T>(fn: () => T): T;
  newId(prefix: string): string;
}

/** The accounts' linked Nitrado tokens, read from the database when asked for. */
export class NitradoLinks {
  private readonly statements: Record<'add' | 'of' | 'one' | 'ids' | 'drop', BetterSqlite3.Statement>;

  constructor(
    db: SqliteDatabase,
    private readonly host: NitradoHost,
  ) {
    this.statements = {
      add: db.prepare(`INSERT INTO nitrado_links (id, account_id, label, last4, token_sealed, service_ids, created_at)
        VALUES (@id, @accountId, @label, @last4, @tokenSealed, @serviceIds, @createdAt)`),
      of: db.prepare('SELECT * FROM nitrado_links WHERE account_id = ? ORDER BY seq'),
      one: db.prepare('SELECT * FROM nitrado_links WHERE id = ? AND account_id = ?'),
      ids: db.prepare('UPDATE nitrado_links SET service_ids = ? WHERE id = ?'),
      drop: db.prepare('DELETE FROM nitrado_links WHERE id = ?'),
    };
  }

  linksOf(accountId: string): NitradoLink[] {
    return (this.statements.of.all(accountId) as LinkRow[]).map(linkFrom);
  }

  linkOf(accountId: string, id: string): NitradoLink | null {
    const row = this.statements.one.get(id, accountId) as LinkRow | undefined;
    return row ? linkFrom(row) : null;
  }

  add(link: Omit<NitradoLink, 'id'>): NitradoLink {
    return this.host.transaction(() => {
      const stored: NitradoLink = { id: this.host.newId('ntl'), ...link };
      this.statements.add.run({ ...stored, serviceIds: JSON.stringify(stored.serviceIds) });
      return stored;
    });
  }

  saveServiceIds(id: string, serviceIds: readonly number[]): void {
    this.host.transaction(() => this.statements.ids.run(JSON.stringify(serviceIds), id));
  }

  remove(id: string): void {
    this.host.transaction(() => this.statements.drop.run(id));
  }
}
