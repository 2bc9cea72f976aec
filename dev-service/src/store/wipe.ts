import type BetterSqlite3 from 'better-sqlite3';
import type { Millis } from '../store.ts';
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

/** Thrown inside the preview's transaction so that everything it cleared rolls back. */
class PreviewDone extends Error {
  constructor(readonly counts: WipeCounts) {
    super('preview');
  }
}

// A row is on a picked server: every server when @servers is null, else one of the JSON list.
const onPicked = (column: string) => `(@servers IS NULL OR ${column} IN (SELECT value FROM json_each(@servers)))`;
const isKit = (column: string) => `json_extract(${column}, '$.command') = 'kit'`;
const notKit = (column: string) => `json_extract(${column}, '$.command') IS NOT 'kit'`;
const FORMER_TRIBE = `json_extract(t.value, '$.current') = 0 AND ${onPicked("json_extract(t.value, '$.serverId')")}`;

/**
 * Clears an account's collected data for a new wipe. The preview runs the very statements of the wipe inside a
 * transaction that is rolled back, so the counts it shows are what the wipe clears on the same data. A wipe, the
 * season kept before it and its record in the past wipes commit together.
 */
export class WipeStore {
  private readonly s: Record<string, BetterSqlite3.Statement>;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
  ) {
    const logWhere = (extra: string) => `account_id = @account AND ${extra} AND ${onPicked('server_id')}`;
    const prepare = (sql: string) => db.prepare(sql);
    this.s = {
      playtimeOff: prepare(`UPDATE wallets SET playtime_minutes = MAX(0, playtime_minutes - ${PLAYTIME_ENTRY_MINUTES} * (
          SELECT COUNT(*) FROM ledger l WHERE l.account_id = wallets.account_id AND l.xuid = wallets.xuid AND l.kind = 'playtime'
          AND ${onPicked('l.server_id')}))
        WHERE account_id = @account AND @servers IS NOT NULL`),
      playtimeZero: prepare('UPDATE wallets SET playtime_minutes = 0 WHERE account_id = @account AND @servers IS NULL AND playtime_minutes <> 0'),
      playtimeEntries: prepare(`DELETE FROM ledger WHERE account_id = @account AND kind = 'playtime' AND ${onPicked('server_id')}`),
      balances: prepare('UPDATE wallets SET points = 0 WHERE account_id = @account AND points <> 0 AND @servers IS NULL'),
      ledger: prepare('DELETE FROM ledger WHERE account_id = @account AND @servers IS NULL'),
      kitLogSearch: prepare(`DELETE FROM log_search WHERE rowid IN (SELECT seq FROM log_entries WHERE ${logWhere(`type = 'request' AND ${isKit('data')}`)})`),
      kitLog: prepare(`DELETE FROM log_entries WHERE ${logWhere(`type = 'request' AND ${isKit('data')}`)}`),
      // A finished request is also in the log, so only the open ones (not logged yet) are counted here.
      kitOpenRequests: prepare(`DELETE FROM requests WHERE ${logWhere(isKit('record'))} AND open = 1`),
      kitRequests: prepare(`DELETE FROM requests WHERE ${logWhere(isKit('record'))}`),
      commandLogSearch: prepare(`DELETE FROM log_search WHERE rowid IN (SELECT seq FROM log_entries WHERE ${logWhere(`type = 'request' AND ${notKit('data')}`)})`),
      commandLog: prepare(`DELETE FROM log_entries WHERE ${logWhere(`type = 'request' AND ${notKit('data')}`)}`),
      commandOpenRequests: prepare(`DELETE FROM requests WHERE ${logWhere(notKit('record'))} AND open = 1`),
      commandRequests: prepare(`DELETE FROM requests WHERE ${logWhere(notKit('record'))}`),
      playersOnPicked: prepare(`SELECT COUNT(*) AS n FROM players WHERE account_id = @account
        AND (@servers IS NULL OR EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = @account AND ps.key = players.key AND ${onPicked('ps.server_id')}))`),
      // Players seen only on picked servers leave the directory; the others lose those servers.
      playersGone: prepare(`DELETE FROM players WHERE account_id = @account
        AND (@servers IS NULL OR EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = @account AND ps.key = players.key AND ${onPicked('ps.server_id')}))
        AND NOT EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = @account AND ps.key = players.key AND NOT ${onPicked('ps.server_id')})`),
      playerServers: prepare(`DELETE FROM player_servers WHERE account_id = @account AND ${onPicked('server_id')}`),
      // Players who stay (seen elsewhere too) lose their tribes on the picked servers with them.
      tribesOnPicked: prepare(`UPDATE players SET tribes = (SELECT json_group_array(json(t.value)) FROM json_each(players.tribes) t
          WHERE NOT ${onPicked("json_extract(t.value, '$.serverId')")})
        WHERE account_id = @account AND EXISTS (SELECT 1 FROM json_each(players.tribes) t WHERE ${onPicked("json_extract(t.value, '$.serverId')")})`),
      formerTribes: prepare(`SELECT COUNT(*) AS n FROM players p, json_each(p.tribes) t WHERE p.account_id = @account AND ${FORMER_TRIBE}`),
      dropFormerTribes: prepare(`UPDATE players SET tribes = (SELECT json_group_array(json(t.value)) FROM json_each(players.tribes) t WHERE NOT (${FORMER_TRIBE}))
        WHERE account_id = @account AND EXISTS (SELECT 1 FROM json_each(players.tribes) t WHERE ${FORMER_TRIBE})`),
      moderationSearch: prepare(`DELETE FROM log_search WHERE rowid IN (SELECT seq FROM log_entries WHERE ${logWhere("type = 'moderation'")})`),
      moderation: prepare(`DELETE FROM log_entries WHERE ${logWhere("type = 'moderation'")}`),
      signIns: prepare('DELETE FROM sign_ins WHERE account_id = @account AND @servers IS NULL'),
      seasons: prepare('DELETE FROM seasons WHERE account_id = @account AND @servers IS NULL'),
      addSeason: prepare('INSERT INTO seasons (id, account_id, record) VALUES (?, ?, ?)'),
      addWipe: prepare('INSERT INTO wipes (id, account_id, record) VALUES (?, ?, ?)'),
      wipes: prepare('SELECT id, record FROM wipes WHERE account_id = ? ORDER BY seq DESC LIMIT ?'),
    };
  }

  /** How many records the wipe would clear now, per kind: the wipe itself, rolled back. */
  preview(choice: WipeChoice): WipeCounts {
    try {
      this.db.transaction(() => {
        throw new PreviewDone(this.clear(choice));
      })();
    } catch (error) {
      if (error instanceof PreviewDone) return error.counts;
      throw error;
    }
    throw new Error('The preview did not roll back.');
  }

  /**
   * Clears what was chosen and records the wipe, in one transaction. `keepSeason` is read first, before anything is
   * cleared (the boards it keeps are those of the data being wiped); the season is stored after the clear, so a wipe
   * of past seasons removes the earlier ones only.
   */
  wipe(choice: WipeChoice, record: { at: Millis; by: string }, keepSeason: (() => Omit<Season, 'id'>) | null): { counts: WipeCounts; wipe: PastWipe } {
    return this.host.transaction(() => {
      const season = keepSeason?.() ?? null;
      const counts = this.clear(choice);
      if (season !== null) this.s.addSeason?.run(this.host.newId('sea'), choice.accountId, JSON.stringify(season));
      const wipe: PastWipe = { id: this.host.newId('wip'), at: record.at, what: [...choice.what], counts, serverIds: choice.serverIds === null ? null : [...choice.serverIds], by: record.by };
      const { id, ...fields } = wipe;
      this.s.addWipe?.run(id, choice.accountId, JSON.stringify(fields));
      return { counts, wipe };
    });
  }

  /** The account's past wipes, newest first. */
  history(accountId: string, limit: number): PastWipe[] {
    const rows = this.s.wipes?.all(accountId, limit) as { id: string; record: string }[];
    return rows.map((row) => ({ id: row.id, ...(JSON.parse(row.record) as Omit<PastWipe, 'id'>) }));
  }

  private clear(choice: WipeChoice): WipeCounts {
    const picked = new Set(choice.what);
    const params = { account: choice.accountId, servers: choice.serverIds === null ? null : JSON.stringify(choice.serverIds) };
    const run = (name: string) => this.s[name]?.run(params).changes ?? 0;
    const count = (name: string) => (this.s[name]?.get(params) as { n: number } | undefined)?.n ?? 0;
    const counts: WipeCounts = {};
    for (const kind of CLEAR_ORDER) {
      if (!picked.has(kind)) continue;
      // The account-wide kinds ignore the servers picked.
      const wide = { account: choice.accountId, servers: null };
      switch (kind) {
        case 'playtime':
          run('playtimeOff');
          run('playtimeZero');
          counts.playtime = run('playtimeEntries');
          break;
        case 'balances':
          counts.balances = this.s.balances?.run(wide).changes ?? 0;
          break;
        case 'ledger':
          counts.ledger = this.s.ledger?.run(wide).changes ?? 0;
          break;
        case 'kitClaims':
          run('kitLogSearch');
          counts.kitClaims = run('kitLog') + run('kitOpenRequests');
          run('kitRequests');
          break;
        case 'commandUses':
          run('commandLogSearch');
          counts.commandUses = run('commandLog') + run('commandOpenRequests');
          run('commandRequests');
          break;
        case 'players':
          counts.players = count('playersOnPicked');
          run('playersGone');
          run('playerServers');
          run('tribesOnPicked');
          break;
        case 'tribeHistory':
          counts.tribeHistory = count('formerTribes');
          run('dropFormerTribes');
          break;
        case 'moderation':
          run('moderationSearch');
          counts.moderation = run('moderation');
          break;
        case 'signIns':
          counts.signIns = this.s.signIns?.run(wide).changes ?? 0;
          break;
        case 'seasons':
          counts.seasons = this.s.seasons?.run(wide).changes ?? 0;
          break;
      }
    }
    // Answered in the order picked, as the screen lists them.
    return Object.fromEntries(choice.what.map((kind) => [kind, counts[kind] ?? 0]));
  }
}
