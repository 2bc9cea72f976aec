import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';

const DAY = 24 * 3_600_000;

/** Samples older than this are dropped whenever new ones are added, so the tables stay bounded. */
export const TREND_KEPT_MS = 7 * DAY;

export interface ServerPlayersSample {
  readonly serverId: string;
  readonly players: number;
}

export interface BotRunSample {
  readonly botId: string;
  readonly running: boolean;
}

/** Evenly spaced buckets: the first one starts at `from`, each `stepMs` long. */
export interface BucketRange {
  readonly from: Millis;
  readonly stepMs: number;
  readonly count: number;
}

/** Points added to and taken from wallets within one slot of time (the caller groups slots into days). */
export interface PointsSlot {
  readonly at: Millis;
  readonly earned: number;
  readonly spent: number;
}

interface BucketRow {
  bucket: number;
  value: number;
}

/**
 * The samples behind the trend charts: players online per server and whether each bot that was meant to run was
 * running, plus the ledger read by time. Writes join the main store's transaction.
 */
export class TrendStore {
  private readonly s: Record<'addPlayers' | 'addRun' | 'prunePlayers' | 'pruneRuns' | 'players' | 'running' | 'points', BetterSqlite3.Statement>;

  constructor(
    db: SqliteDatabase,
    private readonly host: HistoryHost,
  ) {
    this.s = {
      addPlayers: db.prepare('INSERT OR REPLACE INTO server_player_samples (server_id, at, players) VALUES (?, ?, ?)'),
      addRun: db.prepare('INSERT OR REPLACE INTO bot_run_samples (bot_id, at, running) VALUES (?, ?, ?)'),
      prunePlayers: db.prepare('DELETE FROM server_player_samples WHERE at < ?'),
      pruneRuns: db.prepare('DELETE FROM bot_run_samples WHERE at < ?'),
      // Averages per bucket; a bucket without samples is simply missing from the answer. Numbers are bound as reals,
      // hence the casts that cut to whole buckets.
      players: db.prepare(`SELECT CAST((at - @from) / @step AS INTEGER) AS bucket, AVG(players) AS value FROM server_player_samples
        WHERE server_id = @id AND at >= @from AND at < @until GROUP BY bucket`),
      running: db.prepare(`SELECT CAST((at - @from) / @step AS INTEGER) AS bucket, AVG(running) * 100 AS value FROM bot_run_samples
        WHERE bot_id = @id AND at >= @from AND at < @until GROUP BY bucket`),
      points: db.prepare(`SELECT CAST(at / @slot AS INTEGER) * @slot AS slot_start, SUM(MAX(amount, 0)) AS earned, SUM(MAX(-amount, 0)) AS spent
        FROM ledger WHERE account_id = @accountId AND at >= @from AND at < @until GROUP BY slot_start ORDER BY slot_start`),
    };
  }

  /** Records one round of samples taken at `at` and drops those that have aged out. */
  addSamples(at: Millis, players: readonly ServerPlayersSample[], runs: readonly BotRunSample[]): void {
    this.host.transaction(() => {
      for (const sample of players) this.s.addPlayers.run(sample.serverId, at, sample.players);
      for (const sample of runs) this.s.addRun.run(sample.botId, at, sample.running ? 1 : 0);
      this.s.prunePlayers.run(at - TREND_KEPT_MS);
      this.s.pruneRuns.run(at - TREND_KEPT_MS);
    });
  }

  /** Average players online per bucket on one server; null where nobody counted. */
  playersOf(serverId: string, range: BucketRange): (number | null)[] {
    return this.buckets(this.s.players, serverId, range, (value) => Math.round(value * 10) / 10);
  }

  /** Percent of the samples per bucket in which the bot was running; null where it was not meant to run. */
  runningOf(botId: string, range: BucketRange): (number | null)[] {
    return this.buckets(this.s.running, botId, range, (value) => Math.round(value * 10) / 10);
  }

  /** Ledger totals per `slotMs` (added and taken apart) from `from` until `until`, oldest first. */
  pointsSlots(accountId: string, from: Millis, until: Millis, slotMs: number): PointsSlot[] {
    const rows = this.s.points.all({ accountId, from, until, slot: slotMs }) as { slot_start: number; earned: number; spent: number }[];
    return rows.map((row) => ({ at: row.slot_start, earned: row.earned, spent: row.spent }));
  }

  private buckets(statement: BetterSqlite3.Statement, id: string, range: BucketRange, round: (value: number) => number): (number | null)[] {
    const values = new Array<number | null>(range.count).fill(null);
    const rows = statement.all({ id, from: range.from, step: range.stepMs, until: range.from + range.count * range.stepMs }) as BucketRow[];
    for (const row of rows) values[row.bucket] = round(row.value);
    return values;
  }
}
