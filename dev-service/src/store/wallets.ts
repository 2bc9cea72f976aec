import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';
import type { LogStore } from './logs.ts';

/** One playtime ledger entry stands for this much time played. */
export const PLAYTIME_STEP_SEC = 30 * 60;

const DAY = 24 * 3_600_000;
const LEDGER_COLUMNS = 'l.id, l.xuid, l.at, l.kind, l.amount, l.balance, l.reason, l.by, w.gamertag';

export interface Wallet {
  readonly xuid: string;
  readonly gamertag: string;
  readonly points: number;
  readonly playtimeMinutes: number;
}

export interface LedgerEntry {
  readonly id: string;
  readonly xuid: string;
  readonly gamertag: string | null;
  readonly at: Millis;
  readonly kind: string;
  readonly amount: number;
  readonly balance: number;
  readonly detail: string;
  readonly by: string;
}

export interface LedgerInput {
  readonly accountId: string;
  readonly xuid: string;
  readonly gamertag: string;
  readonly at: Millis;
  readonly kind: string;
  readonly amount: number;
  readonly detail?: string;
  readonly by?: string;
  /** Minutes played that this entry stands for (playtime entries). */
  readonly minutes?: number;
  /** The server it was earned on (playtime entries), so a wipe of one server can clear it. */
  readonly serverId?: string;
}

export interface BoardEntry {
  readonly xuid: string;
  readonly gamertag: string | null;
  readonly value: number;
}

export interface Season {
  readonly id: string;
  readonly name: string;
  readonly endedAt: Millis;
  readonly points: readonly BoardEntry[];
  readonly playtime: readonly BoardEntry[];
}

interface LedgerRow {
  id: string;
  xuid: string;
  at: number;
  kind: string;
  amount: number;
  balance: number;
  reason: string;
  by: string;
  gamertag: string | null;
}

function ledgerFrom(row: LedgerRow): LedgerEntry {
  return { id: row.id, xuid: row.xuid, gamertag: row.gamertag, at: row.at, kind: row.kind, amount: row.amount, balance: row.balance, detail: row.reason, by: row.by };
}

/** Playtime boards of a period count the playtime entries since its start. */
export const PLAYTIME_PERIODS: Readonly<Record<string, number | null>> = { all: null, month: 30 * DAY, week: 7 * DAY, day: DAY };

/**
 * Points wallets, their ledger and the boards. Every change to a wallet is one ledger entry with the balance after
 * it, and one "points" entry of the merged log, in the same transaction.
 */
export class WalletStore {
  private readonly s: Record<string, BetterSqlite3.Statement>;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly logs: LogStore,
  ) {
    const ledgerColumns = LEDGER_COLUMNS;
    this.s = {
      wallet: db.prepare('SELECT xuid, gamertag, points, playtime_minutes AS playtimeMinutes FROM wallets WHERE account_id = ? AND xuid = ?'),
      saveWallet: db.prepare(`INSERT INTO wallets (account_id, xuid, gamertag, points, playtime_minutes) VALUES (?, ?, ?, ?, ?)
        ON CONFLICT (account_id, xuid) DO UPDATE SET gamertag = excluded.gamertag, points = excluded.points,
        playtime_minutes = excluded.playtime_minutes`),
      addLedger: db.prepare(`INSERT INTO ledger (id, account_id, xuid, at, kind, amount, balance, reason, by, server_id)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`),
      rank: db.prepare('SELECT COUNT(*) AS n FROM wallets WHERE account_id = ? AND points > ?'),
      ledgerOfPlayer: db.prepare(`SELECT ${ledgerColumns} FROM ledger l LEFT JOIN wallets w ON w.account_id = l.account_id AND w.xuid = l.xuid
        WHERE l.account_id = ? AND l.xuid = ? ORDER BY l.seq DESC LIMIT ?`),
      ledgerPage: db.prepare(`SELECT ${ledgerColumns} FROM ledger l LEFT JOIN wallets w ON w.account_id = l.account_id AND w.xuid = l.xuid
        WHERE l.account_id = ? ORDER BY l.seq DESC LIMIT ? OFFSET ?`),
      ledgerPageOfKind: db.prepare(`SELECT ${ledgerColumns} FROM ledger l LEFT JOIN wallets w ON w.account_id = l.account_id AND w.xuid = l.xuid
        WHERE l.account_id = ? AND l.kind = ? ORDER BY l.seq DESC LIMIT ? OFFSET ?`),
      ledgerCount: db.prepare('SELECT COUNT(*) AS n FROM ledger WHERE account_id = ?'),
      ledgerCountOfKind: db.prepare('SELECT COUNT(*) AS n FROM ledger WHERE account_id = ? AND kind = ?'),
      pointsBoard: db.prepare('SELECT xuid, gamertag, points AS value FROM wallets WHERE account_id = ? AND points > 0 ORDER BY points DESC, xuid LIMIT ?'),
      playtimeBoard: db.prepare(`SELECT xuid, gamertag, playtime_minutes * 60 AS value FROM wallets WHERE account_id = ? AND playtime_minutes > 0
        ORDER BY playtime_minutes DESC, xuid LIMIT ?`),
      playtimeBoardSince: db.prepare(`SELECT l.xuid, w.gamertag, COUNT(*) * ${PLAYTIME_STEP_SEC} AS value FROM ledger l
        LEFT JOIN wallets w ON w.account_id = l.account_id AND w.xuid = l.xuid
        WHERE l.account_id = ? AND l.kind = 'playtime' AND l.at >= ? GROUP BY l.xuid ORDER BY value DESC, l.xuid LIMIT ?`),
      playtimeSince: db.prepare(`SELECT COUNT(*) AS n FROM ledger WHERE account_id = ? AND xuid = ? AND kind = 'playtime' AND at >= ?`),
      playDays: db.prepare(`SELECT DISTINCT at / ${DAY} AS day FROM ledger WHERE account_id = ? AND xuid = ? AND kind = 'playtime' AND at >= ?
        ORDER BY day DESC`),
      seasons: db.prepare('SELECT id, record FROM seasons WHERE account_id = ? ORDER BY seq DESC'),
      addSeason: db.prepare('INSERT INTO seasons (id, account_id, record) VALUES (?, ?, ?)'),
    };
  }

  wallet(accountId: string, xuid: string): Wallet | null {
    return (this.s.wallet?.get(accountId, xuid) as Wallet | undefined) ?? null;
  }

  /** A wallet for a player seen for the first time (or a new name for one known). */
  saveWallet(accountId: string, wallet: Wallet): void {
    this.host.transaction(() => this.s.saveWallet?.run(accountId, wallet.xuid, wallet.gamertag, wallet.points, wallet.playtimeMinutes));
  }

  /** Adds an entry to the wallet (made when missing), its ledger and the merged log; answers the new balance. */
  addEntry(input: LedgerInput): number {
    return this.host.transaction(() => {
      const before = this.wallet(input.accountId, input.xuid);
      const balance = (before?.points ?? 0) + input.amount;
      const minutes = (before?.playtimeMinutes ?? 0) + (input.minutes ?? 0);
      this.s.saveWallet?.run(input.accountId, input.xuid, input.gamertag, balance, minutes);
      this.s.addLedger?.run(this.host.newId('led'), input.accountId, input.xuid, input.at, input.kind, input.amount, balance, input.detail ?? '', input.by ?? '', input.serverId ?? '');
      this.logs.add({
        accountId: input.accountId,
        type: 'points',
        at: input.at,
        serverId: '',
        player: `x:${input.xuid}`,
        by: input.by ?? '',
        data: { gamertag: input.gamertag, xuid: input.xuid, amount: input.amount, reason: input.kind, balance, detail: input.detail ?? '' },
      });
      return balance;
    });
  }

  /** Place on the points board: 1 + the wallets holding more; null without points. */
  rank(accountId: string, points: number): number | null {
    if (points <= 0) return null;
    return (this.s.rank?.get(accountId, points) as { n: number }).n + 1;
  }

  ledgerOf(accountId: string, xuid: string, limit: number): LedgerEntry[] {
    return (this.s.ledgerOfPlayer?.all(accountId, xuid, limit) as LedgerRow[]).map(ledgerFrom);
  }

  /** A page of the account's ledger; for `scope`, only the entries of players seen on those servers. */
  ledgerPage(accountId: string, kind: string | null, page: number, pageSize: number, scope: readonly string[] | null = null): { total: number; rows: LedgerEntry[] } {
    const offset = page * pageSize;
    if (scope !== null) return this.scopedLedgerPage(accountId, kind, offset, pageSize, scope);
    const rows = kind === null ? this.s.ledgerPage?.all(accountId, pageSize, offset) : this.s.ledgerPageOfKind?.all(accountId, kind, pageSize, offset);
    const total = kind === null ? this.s.ledgerCount?.get(accountId) : this.s.ledgerCountOfKind?.get(accountId, kind);
    return { total: (total as { n: number }).n, rows: (rows as LedgerRow[]).map(ledgerFrom) };
  }

  private scopedLedgerPage(accountId: string, kind: string | null, offset: number, pageSize: number, scope: readonly string[]): { total: number; rows: LedgerEntry[] } {
    if (scope.length === 0) return { total: 0, rows: [] };
    const where = [
      'l.account_id = ?',
      `EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = l.account_id AND ps.key = 'x:' || l.xuid AND ps.server_id IN (${scope.map(() => '?').join(', ')}))`,
      ...(kind === null ? [] : ['l.kind = ?']),
    ].join(' AND ');
    const params = [accountId, ...scope, ...(kind === null ? [] : [kind])];
    const rows = this.db.prepare(`SELECT ${LEDGER_COLUMNS} FROM ledger l LEFT JOIN wallets w ON w.account_id = l.account_id AND w.xuid = l.xuid
      WHERE ${where} ORDER BY l.seq DESC LIMIT ? OFFSET ?`).all(...params, pageSize, offset) as LedgerRow[];
    const total = this.db.prepare(`SELECT COUNT(*) AS n FROM ledger l WHERE ${where}`).get(...params) as { n: number };
    return { total: total.n, rows: rows.map(ledgerFrom) };
  }

  board(accountId: string, board: 'points' | 'playtime', period: string, now: Millis, limit: number): BoardEntry[] {
    if (board === 'points') return this.s.pointsBoard?.all(accountId, limit) as BoardEntry[];
    const span = PLAYTIME_PERIODS[period] ?? null;
    if (span === null) return this.s.playtimeBoard?.all(accountId, limit) as BoardEntry[];
    return this.s.playtimeBoardSince?.all(accountId, now - span, limit) as BoardEntry[];
  }

  /** Seconds played in the last 7 days. */
  playtimeWeekSec(accountId: string, xuid: string, now: Millis): number {
    return (this.s.playtimeSince?.get(accountId, xuid, now - 7 * DAY) as { n: number }).n * PLAYTIME_STEP_SEC;
  }

  /** Days in a row, up to today or yesterday, on which the player played. */
  streak(accountId: string, xuid: string, now: Millis): number {
    const days = (this.s.playDays?.all(accountId, xuid, now - 60 * DAY) as { day: number }[]).map((row) => row.day);
    const today = Math.floor(now / DAY);
    let expected = days[0] === today ? today : today - 1;
    let streak = 0;
    for (const day of days) {
      if (day !== expected) break;
      streak += 1;
      expected -= 1;
    }
    return streak;
  }

  seasons(accountId: string): Season[] {
    return (this.s.seasons?.all(accountId) as { id: string; record: string }[]).map((row) => ({ id: row.id, ...(JSON.parse(row.record) as Omit<Season, 'id'>) }));
  }

  addSeason(accountId: string, season: Omit<Season, 'id'>): void {
    this.host.transaction(() => this.s.addSeason?.run(this.host.newId('sea'), accountId, JSON.stringify(season)));
  }
}
