import type BetterSqlite3 from 'better-sqlite3';
import { inSteps, type Batch, type StepOptions } from './steps.ts';
import type { Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';
import type { HistoryHost } from './history.ts';
import type { Season } from './wallets.ts';

/** What a wipe can clear, in the order the screen lists them. */
export const WIPE_KINDS = ['balances', 'ledger', 'playtime', 'kitClaims', 'commandUses', 'players', 'tribeHistory', 'moderation', 'signIns', 'seasons'] as const;
export type WipeKind = (typeof WIPE_KINDS)[number];

/** Kinds that belong to the whole account: cleared on every server whatever servers were picked. */
export const ACCOUNT_WIDE_KINDS: ReadonlySet<WipeKind> = new Set(['balances', 'ledger', 'signIns', 'seasons']);

/**
 * The order kinds are cleared in. Playtime goes before the points history: the playtime to take off each wallet is
 * counted from the ledger entries that the history clear would remove.
 */
const CLEAR_ORDER: readonly WipeKind[] = ['playtime', 'balances', 'ledger', 'kitClaims', 'commandUses', 'players', 'tribeHistory', 'moderation', 'signIns', 'seasons'];

/** Minutes one playtime ledger entry stands for (see PLAYTIME_STEP_SEC). */
const PLAYTIME_ENTRY_MINUTES = 30;

// A wipe clears records in batches, each whole in one transaction, a few milliseconds at a time (steps.ts): an
// account's full wipe takes seconds, and nobody else waits for it.
export type WipeCounts = Partial<Record<WipeKind, number>>;

export interface WipeChoice {
  readonly accountId: string;
  /** In the order picked; each clears once. */
  readonly what: readonly WipeKind[];
  /** null: every server; a list: only those (for the kinds kept per server). */
  readonly serverIds: readonly string[] | null;
}

export interface PastWipe {
  readonly id: string;
  readonly at: Millis;
  readonly what: readonly WipeKind[];
  readonly counts: WipeCounts;
  readonly serverIds: readonly string[] | null;
  readonly by: string;
}

/** A pass in key order: `next` reads the rows after a cursor, `clear` removes one whole and answers what it counts. */
function walk<Row>(next: (after: Row | null, limit: number) => Row[], clear: (row: Row) => number): Batch {
  let after: Row | null = null;
  return (limit) => {
    const rows = next(after, limit);
    let counted = 0;
    for (const row of rows) counted += clear(row);
    after = rows[rows.length - 1] ?? after;
    return { counted, done: rows.length < limit };
  };
}

/** The account and the picked servers as a JSON list (null: every server), as the statements take them. */
type Picked = { account: string; servers: string | null };
/** The newest seq of each growing table when the wipe started: what comes later is left. */
type Newest = Record<'logs' | 'ledger' | 'requests' | 'signIns' | 'seasons', number>;

// A row is on a picked server: every server when @servers is null, else one of the JSON list.
const onPicked = (column: string) => `(@servers IS NULL OR ${column} IN (SELECT value FROM json_each(@servers)))`;
const isKit = (column: string) => `json_extract(${column}, '$.command') = 'kit'`;
const notKit = (column: string) => `json_extract(${column}, '$.command') IS NOT 'kit'`;
const FORMER_TRIBE = `json_extract(t.value, '$.current') = 0 AND ${onPicked("json_extract(t.value, '$.serverId')")}`;
const TRIBE_ON_PICKED = onPicked("json_extract(t.value, '$.serverId')");
const SEEN_ON_PICKED = `EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = @account AND ps.key = players.key AND ${onPicked('ps.server_id')})`;

/** The log entries (and, for the two request kinds, the requests) that a kind clears. */
const LOGGED = {
  kitClaims: { log: `type = 'request' AND ${isKit('data')}`, request: isKit('record') },
  commandUses: { log: `type = 'request' AND ${notKit('data')}`, request: notKit('record') },
  moderation: { log: "type = 'moderation'", request: null },
} as const;
type LoggedKind = keyof typeof LOGGED;

/**
 * Clears an account's collected data for a new wipe. The preview counts with the very conditions the wipe clears by.
 * The wipe goes in steps of whole records (an entry with its search row, a player with its servers, a wallet with
 * its playtime entries), so a crash part way leaves fewer records, never broken ones; what was added after it
 * started is left. The season kept before it and its record in the past wipes commit together once the data is gone.
 */
export class WipeStore {
  private readonly s: Record<string, BetterSqlite3.Statement>;

  constructor(
    db: SqliteDatabase,
    private readonly host: HistoryHost,
  ) {
    const statements: Record<string, string> = {
      newest: `SELECT (SELECT COALESCE(MAX(seq), 0) FROM log_entries) AS logs, (SELECT COALESCE(MAX(seq), 0) FROM ledger) AS ledger,
        (SELECT COALESCE(MAX(seq), 0) FROM requests) AS requests, (SELECT COALESCE(MAX(seq), 0) FROM sign_ins) AS signIns,
        (SELECT COALESCE(MAX(seq), 0) FROM seasons) AS seasons`,
      // Counts for the preview.
      countPlaytime: `SELECT COUNT(*) AS n FROM ledger WHERE account_id = @account AND kind = 'playtime' AND ${onPicked('server_id')}`,
      countBalances: 'SELECT COUNT(*) AS n FROM wallets WHERE account_id = @account AND points <> 0',
      countLedger: 'SELECT COUNT(*) AS n FROM ledger WHERE account_id = @account',
      countPlayers: `SELECT COUNT(*) AS n FROM players WHERE account_id = @account AND (@servers IS NULL OR ${SEEN_ON_PICKED})`,
      countFormerTribes: `SELECT COUNT(*) AS n FROM players p, json_each(p.tribes) t WHERE p.account_id = @account AND ${FORMER_TRIBE}`,
      countSignIns: 'SELECT COUNT(*) AS n FROM sign_ins WHERE account_id = @account',
      countSeasons: 'SELECT COUNT(*) AS n FROM seasons WHERE account_id = @account',
      // Steps of the wipe: the next rows after a cursor, and what clears one.
      walletsAfter: 'SELECT xuid, playtime_minutes AS minutes, points FROM wallets WHERE account_id = @account AND xuid > @after ORDER BY xuid LIMIT @limit',
      playtimeOf: `DELETE FROM ledger WHERE account_id = @account AND xuid = @xuid AND kind = 'playtime' AND ${onPicked('server_id')} AND seq <= @upTo`,
      setPlaytime: 'UPDATE wallets SET playtime_minutes = @minutes WHERE account_id = @account AND xuid = @xuid',
      strayPlaytime: `SELECT seq FROM ledger WHERE account_id = @account AND kind = 'playtime' AND ${onPicked('server_id')} AND seq > @after AND seq <= @upTo ORDER BY seq LIMIT @limit`,
      nonZeroAfter: 'SELECT xuid FROM wallets WHERE account_id = @account AND points <> 0 AND xuid > @after ORDER BY xuid LIMIT @limit',
      zeroPoints: 'UPDATE wallets SET points = 0 WHERE account_id = @account AND xuid = @xuid',
      ledgerAfter: 'SELECT seq FROM ledger WHERE account_id = @account AND seq > @after AND seq <= @upTo ORDER BY seq LIMIT @limit',
      dropLedger: 'DELETE FROM ledger WHERE seq = ?',
      dropLog: 'DELETE FROM log_entries WHERE seq = ?',
      dropLogSearch: 'DELETE FROM log_search WHERE rowid = ?',
      dropRequest: 'DELETE FROM requests WHERE seq = ?',
      playersAfter: `SELECT key FROM players WHERE account_id = @account AND key > @after AND (@servers IS NULL OR ${SEEN_ON_PICKED}) ORDER BY key LIMIT @limit`,
      seenElsewhere: `SELECT EXISTS (SELECT 1 FROM player_servers WHERE account_id = @account AND key = @key AND NOT ${onPicked('server_id')}) AS n`,
      dropServersOnPicked: `DELETE FROM player_servers WHERE account_id = @account AND key = @key AND ${onPicked('server_id')}`,
      dropPlayer: 'DELETE FROM players WHERE account_id = @account AND key = @key',
      tribesOnPickedAfter: `SELECT key FROM players WHERE account_id = @account AND key > @after
        AND EXISTS (SELECT 1 FROM json_each(players.tribes) t WHERE ${TRIBE_ON_PICKED}) ORDER BY key LIMIT @limit`,
      dropTribesOnPicked: `UPDATE players SET tribes = (SELECT json_group_array(json(t.value)) FROM json_each(players.tribes) t WHERE NOT ${TRIBE_ON_PICKED})
        WHERE account_id = @account AND key = @key`,
      formerTribesAfter: `SELECT key, (SELECT COUNT(*) FROM json_each(players.tribes) t WHERE ${FORMER_TRIBE}) AS n FROM players
        WHERE account_id = @account AND key > @after AND EXISTS (SELECT 1 FROM json_each(players.tribes) t WHERE ${FORMER_TRIBE}) ORDER BY key LIMIT @limit`,
      dropFormerTribes: `UPDATE players SET tribes = (SELECT json_group_array(json(t.value)) FROM json_each(players.tribes) t WHERE NOT (${FORMER_TRIBE}))
        WHERE account_id = @account AND key = @key`,
      signInsAfter: 'SELECT seq FROM sign_ins WHERE account_id = @account AND seq > @after AND seq <= @upTo ORDER BY seq LIMIT @limit',
      dropSignIn: 'DELETE FROM sign_ins WHERE seq = ?',
      seasonsAfter: 'SELECT seq FROM seasons WHERE account_id = @account AND seq > @after AND seq <= @upTo ORDER BY seq LIMIT @limit',
      dropSeason: 'DELETE FROM seasons WHERE seq = ?',
      addSeason: 'INSERT INTO seasons (id, account_id, record) VALUES (?, ?, ?)',
      addWipe: 'INSERT INTO wipes (id, account_id, record) VALUES (?, ?, ?)',
      wipes: 'SELECT id, record FROM wipes WHERE account_id = ? ORDER BY seq DESC LIMIT ?',
    };
    for (const [kind, where] of Object.entries(LOGGED)) {
      const logWhere = `account_id = @account AND ${where.log} AND ${onPicked('server_id')}`;
      statements[`${kind}CountLog`] = `SELECT COUNT(*) AS n FROM log_entries WHERE ${logWhere}`;
      // Walks the kind's index by time, so each batch starts where the last one ended.
      statements[`${kind}LogAfter`] = `SELECT seq, at FROM log_entries WHERE ${logWhere} AND seq <= @upTo AND (at, seq) > (@at, @after)
        ORDER BY at, seq LIMIT @limit`;
      if (where.request !== null) {
        const requestWhere = `account_id = @account AND ${where.request} AND ${onPicked('server_id')}`;
        // A finished request is also in the log, so only the open ones (not logged yet) are counted.
        statements[`${kind}CountOpen`] = `SELECT COUNT(*) AS n FROM requests WHERE ${requestWhere} AND open = 1`;
        statements[`${kind}RequestsAfter`] = `SELECT seq, open FROM requests WHERE ${requestWhere} AND seq > @after AND seq <= @upTo ORDER BY seq LIMIT @limit`;
      }
    }
    this.s = Object.fromEntries(Object.entries(statements).map(([name, sql]) => [name, db.prepare(sql)]));
  }

  /** How many records the wipe would clear now, per kind; reads only. */
  preview(choice: WipeChoice): WipeCounts {
    const params = { account: choice.accountId, servers: choice.serverIds === null ? null : JSON.stringify(choice.serverIds) };
    const wide = { account: choice.accountId, servers: null };
    const count = (name: string, values: object = params) => (this.statement(name).get(values) as { n: number }).n;
    const picked = new Set(choice.what);
    const playtime = count('countPlaytime');
    const counts: Record<WipeKind, () => number> = {
      playtime: () => playtime,
      balances: () => count('countBalances', wide),
      // Playtime goes first, so the history counts what it leaves.
      ledger: () => count('countLedger', wide) - (picked.has('playtime') ? playtime : 0),
      kitClaims: () => count('kitClaimsCountLog') + count('kitClaimsCountOpen'),
      commandUses: () => count('commandUsesCountLog') + count('commandUsesCountOpen'),
      players: () => count('countPlayers'),
      // Player data goes first and takes every tribe on the picked servers with it.
      tribeHistory: () => (picked.has('players') ? 0 : count('countFormerTribes')),
      moderation: () => count('moderationCountLog'),
      signIns: () => count('countSignIns', wide),
      seasons: () => count('countSeasons', wide),
    };
    // Answered in the order picked, as the screen lists them.
    return Object.fromEntries(choice.what.map((kind) => [kind, counts[kind]()]));
  }

  /**
   * The whole wipe: the season is read first (the boards it keeps are those of the data being wiped), then the data
   * is cleared in steps, then the season and the record of the wipe are stored together (so a wipe of past seasons
   * removes the earlier ones only). Answers once everything is gone.
   */
  async wipe(choice: WipeChoice, record: { at: Millis; by: string }, keepSeason: (() => Omit<Season, 'id'>) | null, steps: StepOptions = {}): Promise<{ counts: WipeCounts; wipe: PastWipe }> {
    const season = keepSeason?.() ?? null;
    const counts = await this.clear(choice, steps);
    return { counts, wipe: this.record(choice, counts, record, season) };
  }

  /** Clears what was chosen, in steps; answers what was cleared, per kind in the order picked. */
  async clear(choice: WipeChoice, steps: StepOptions = {}): Promise<WipeCounts> {
    const newest = this.statement('newest').get() as Newest;
    const base: Picked = { account: choice.accountId, servers: choice.serverIds === null ? null : JSON.stringify(choice.serverIds) };
    // The account-wide kinds ignore the servers picked.
    const wide: Picked = { account: choice.accountId, servers: null };
    const picked = new Set(choice.what);
    const counts: WipeCounts = {};
    for (const kind of CLEAR_ORDER) {
      if (!picked.has(kind)) continue;
      let cleared = 0;
      for (const batch of this.passes(kind, base, wide, newest)) cleared += await inSteps((fn) => this.host.transaction(fn), batch, steps);
      counts[kind] = cleared;
    }
    return Object.fromEntries(choice.what.map((kind) => [kind, counts[kind] ?? 0]));
  }

  /** Stores the season kept before the wipe and the wipe's record in the past wipes, together. */
  record(choice: WipeChoice, counts: WipeCounts, record: { at: Millis; by: string }, season: Omit<Season, 'id'> | null): PastWipe {
    return this.host.transaction(() => {
      if (season !== null) this.statement('addSeason').run(this.host.newId('sea'), choice.accountId, JSON.stringify(season));
      const wipe: PastWipe = { id: this.host.newId('wip'), at: record.at, what: [...choice.what], counts, serverIds: choice.serverIds === null ? null : [...choice.serverIds], by: record.by };
      const { id, ...fields } = wipe;
      this.statement('addWipe').run(id, choice.accountId, JSON.stringify(fields));
      return wipe;
    });
  }

  /** The account's past wipes, newest first. */
  history(accountId: string, limit: number): PastWipe[] {
    const rows = this.statement('wipes').all(accountId, limit) as { id: string; record: string }[];
    return rows.map((row) => ({ id: row.id, ...(JSON.parse(row.record) as Omit<PastWipe, 'id'>) }));
  }

  private statement(name: string): BetterSqlite3.Statement {
    const statement = this.s[name];
    if (!statement) throw new Error(`no wipe statement ${name}`);
    return statement;
  }

  /** The passes that clear one kind, in order. */
  private passes(kind: WipeKind, base: Picked, wide: Picked, newest: Newest): Batch[] {
    const all = <Row>(name: string, values: object) => this.statement(name).all(values) as Row[];
    const run = (name: string, values: object) => this.statement(name).run(values).changes;
    const bySeq = (name: string, params: Picked & { upTo: number }, drop: string) =>
      walk<{ seq: number }>(
        (after, limit) => all(name, { ...params, after: after?.seq ?? 0, limit }),
        (row) => this.statement(drop).run(row.seq).changes,
      );
    const byKey = <Row extends { key: string }>(name: string, params: Picked, clear: (row: Row) => number) =>
      walk<Row>((after, limit) => all(name, { ...params, after: after?.key ?? '', limit }), clear);
    switch (kind) {
      case 'playtime': {
        const params = { ...base, upTo: newest.ledger };
        // Each wallet with its playtime entries on the picked servers; then entries of no wallet.
        const wallets = walk<{ xuid: string; minutes: number }>(
          (after, limit) => all('walletsAfter', { ...params, after: after?.xuid ?? '', limit }),
          (wallet) => {
            const removed = run('playtimeOf', { ...params, xuid: wallet.xuid });
            const minutes = params.servers === null ? 0 : Math.max(0, wallet.minutes - PLAYTIME_ENTRY_MINUTES * removed);
            if (minutes !== wallet.minutes) run('setPlaytime', { account: params.account, xuid: wallet.xuid, minutes });
            return removed;
          },
        );
        return [wallets, bySeq('strayPlaytime', params, 'dropLedger')];
      }
      case 'balances':
        return [
          walk<{ xuid: string }>(
            (after, limit) => all('nonZeroAfter', { ...wide, after: after?.xuid ?? '', limit }),
            (wallet) => run('zeroPoints', { account: wide.account, xuid: wallet.xuid }),
          ),
        ];
      case 'ledger':
        return [bySeq('ledgerAfter', { ...wide, upTo: newest.ledger }, 'dropLedger')];
      case 'kitClaims':
      case 'commandUses':
      case 'moderation':
        return this.loggedPasses(kind, base, newest);
      case 'players': {
        const players = byKey<{ key: string }>('playersAfter', base, ({ key }) => {
          const elsewhere = (this.statement('seenElsewhere').get({ ...base, key }) as { n: number }).n === 1;
          run('dropServersOnPicked', { ...base, key });
          if (elsewhere) run('dropTribesOnPicked', { ...base, key });
          else run('dropPlayer', { account: base.account, key });
          return 1;
        });
        // Players who stay lose their tribes on the picked servers too, also those never seen there themselves.
        const tribes = byKey<{ key: string }>('tribesOnPickedAfter', base, ({ key }) => {
          run('dropTribesOnPicked', { ...base, key });
          return 0;
        });
        return base.servers === null ? [players] : [players, tribes];
      }
      case 'tribeHistory':
        return [
          byKey<{ key: string; n: number }>('formerTribesAfter', base, (row) => {
            run('dropFormerTribes', { ...base, key: row.key });
            return row.n;
          }),
        ];
      case 'signIns':
        return [bySeq('signInsAfter', { ...wide, upTo: newest.signIns }, 'dropSignIn')];
      case 'seasons':
        return [bySeq('seasonsAfter', { ...wide, upTo: newest.seasons }, 'dropSeason')];
    }
  }

  /** A logged kind: its log entries, each with its search row; then its requests (only the open ones count). */
  private loggedPasses(kind: LoggedKind, base: Picked, newest: Newest): Batch[] {
    const logs = walk<{ seq: number; at: number }>(
      (after, limit) =>
        this.statement(`${kind}LogAfter`).all({ ...base, upTo: newest.logs, at: after?.at ?? Number.MIN_SAFE_INTEGER, after: after?.seq ?? 0, limit }) as { seq: number; at: number }[],
      (row) => {
        this.statement('dropLogSearch').run(row.seq);
        return this.statement('dropLog').run(row.seq).changes;
      },
    );
    if (LOGGED[kind].request === null) return [logs];
    const requests = walk<{ seq: number; open: number }>(
      (after, limit) => this.statement(`${kind}RequestsAfter`).all({ ...base, upTo: newest.requests, after: after?.seq ?? 0, limit }) as { seq: number; open: number }[],
      (row) => {
        this.statement('dropRequest').run(row.seq);
        return row.open;
      },
    );
    return [logs, requests];
  }
}
