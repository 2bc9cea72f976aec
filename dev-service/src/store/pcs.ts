import type BetterSqlite3 from 'better-sqlite3';
import type { Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';

export type MachineStatus = 'waiting' | 'approved' | 'disabled';

/** The last load sample an agent sent. */
export interface MachineMetrics {
  readonly at: Millis;
  readonly cpuPct: number;
  readonly freeRamMB: number;
}

/** A PC that runs the agent: it registers, waits for an operator's approval, then each of its Windows users is a bot. */
export interface Machine {
  readonly id: string;
  name: string;
  status: MachineStatus;
  /** SHA-256 of the agent's token; the token itself is never kept. */
  readonly tokenHash: Buffer;
  readonly createdAt: Millis;
  lastSeen: Millis | null;
  connected: boolean;
  /** The Windows users the agent reported; each becomes a bot once the PC is approved. */
  windowsUsers: string[];
  metrics: MachineMetrics | null;
}

/** What the PC store needs of the main store: its transactions. */
export interface PcStoreHost {
  transaction<T>(fn: () => T): T;
}

interface MachineRow {
  id: string;
  name: string;
  status: string;
  token_hash: Buffer;
  created_at: number;
  last_seen: number | null;
  connected: number;
  windows_users: string;
  metrics: string | null;
}

const STATUSES: readonly string[] = ['waiting', 'approved', 'disabled'];

function isMetrics(value: unknown): value is MachineMetrics {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return ['at', 'cpuPct', 'freeRamMB'].every((key) => typeof record[key] === 'number' && Number.isFinite(record[key]));
}

function machineFrom(row: MachineRow): Machine {
  const users = JSON.parse(row.windows_users) as unknown;
  const metrics = row.metrics === null ? null : (JSON.parse(row.metrics) as unknown);
  return {
    id: row.id,
    name: row.name,
    status: STATUSES.includes(row.status) ? (row.status as MachineStatus) : 'disabled',
    tokenHash: row.token_hash,
    createdAt: row.created_at,
    lastSeen: row.last_seen,
    connected: row.connected === 1,
    windowsUsers: Array.isArray(users) ? users.filter((user): user is string => typeof user === 'string') : [],
    metrics: isMetrics(metrics) ? metrics : null,
  };
}

/** The PCs, read from the database when asked for: a handful of records that change a few times a minute. */
export class PcStore {
  private readonly statements: {
    all: BetterSqlite3.Statement;
    byId: BetterSqlite3.Statement;
    byToken: BetterSqlite3.Statement;
    byName: BetterSqlite3.Statement;
    save: BetterSqlite3.Statement;
    drop: BetterSqlite3.Statement;
  };

  constructor(
    db: SqliteDatabase,
    private readonly host: PcStoreHost,
  ) {
    this.statements = {
      all: db.prepare('SELECT * FROM machines ORDER BY seq'),
      byId: db.prepare('SELECT * FROM machines WHERE id = ?'),
      byToken: db.prepare('SELECT * FROM machines WHERE token_hash = ?'),
      byName: db.prepare('SELECT * FROM machines WHERE name = ?'),
      save: db.prepare(`INSERT INTO machines (id, name, status, token_hash, created_at, last_seen, connected, windows_users, metrics)
        VALUES (@id, @name, @status, @tokenHash, @createdAt, @lastSeen, @connected, @windowsUsers, @metrics)
        ON CONFLICT (id) DO UPDATE SET name = excluded.name, status = excluded.status, last_seen = excluded.last_seen,
        connected = excluded.connected, windows_users = excluded.windows_users, metrics = excluded.metrics`),
      drop: db.prepare('DELETE FROM machines WHERE id = ?'),
    };
  }

  /** Every PC in the order they registered. */
  all(): Machine[] {
    return (this.statements.all.all() as MachineRow[]).map(machineFrom);
  }

  get(id: string): Machine | undefined {
    const row = this.statements.byId.get(id) as MachineRow | undefined;
    return row && machineFrom(row);
  }

  byTokenHash(hash: Buffer): Machine | undefined {
    const row = this.statements.byToken.get(hash) as MachineRow | undefined;
    return row && machineFrom(row);
  }

  byName(name: string): Machine | undefined {
    const row = this.statements.byName.get(name) as MachineRow | undefined;
    return row && machineFrom(row);
  }

  save(machine: Machine): void {
    this.host.transaction(() =>
      this.statements.save.run({
        ...machine,
        connected: machine.connected ? 1 : 0,
        windowsUsers: JSON.stringify(machine.windowsUsers),
        metrics: machine.metrics === null ? null : JSON.stringify(machine.metrics),
      }),
    );
  }

  remove(id: string): void {
    this.host.transaction(() => this.statements.drop.run(id));
  }
}
