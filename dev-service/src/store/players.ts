import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';

export interface TribeRecord {
  readonly tribe: string;
  readonly serverId: string;
  readonly current: boolean;
  readonly firstSeen: Millis;
  readonly lastSeen: Millis;
}

export interface PlayerServer {
  readonly serverId: string;
  readonly online: boolean;
  readonly implant: string;
  readonly name: string;
  readonly tribe: string;
  readonly lastSeen: Millis;
}

export interface Player {
  readonly key: string;
  readonly xuid: string | null;
  readonly gamertag: string | null;
  readonly name: string | null;
  readonly tribe: string | null;
  readonly online: boolean;
  readonly firstSeen: Millis;
  readonly lastSeen: Millis;
  readonly tribes: readonly TribeRecord[];
  readonly servers: readonly PlayerServer[];
}

export interface PlayerQuery {
  readonly accountId: string;
  /** null: every server; a list: only players seen on these, and only these servers of theirs. */
  readonly scope: readonly string[] | null;
  /** Lowercased. */
  readonly q: string;
  readonly status: 'all' | 'online' | 'offline';
  readonly serverId: string | null;
  readonly page: number;
  readonly pageSize: number;
}

interface PlayerRow {
  key: string;
  xuid: string | null;
  gamertag: string | null;
  name: string | null;
  tribe: string | null;
  online: number;
  first_seen: number;
  last_seen: number;
  tribes: string;
}

interface ServerRow {
  key: string;
  server_id: string;
  online: number;
  implant: string;
  name: string;
  tribe: string;
  last_seen: number;
}

function likePattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (char) => `\\${char}`)}%`;
}

/** SQL function: whether a text holds the lowercased query, folded as the search text is. */
const PLAYER_TEXT_HAS = 'player_text_has';

function textHas(text: unknown, q: unknown): number {
  return typeof text === 'string' && typeof q === 'string' && text.toLowerCase().includes(q) ? 1 : 0;
}

/** The text a directory search looks in: names, tribes, implants and the XUID. */
function searchTextOf(player: Player): string {
  return [player.gamertag, player.name, player.tribe, player.xuid, ...player.servers.flatMap((server) => [server.implant, server.name, server.tribe])]
    .filter((part): part is string => typeof part === 'string' && part !== '')
    .join('\n')
    .toLowerCase();
}

/** The account's player directory: who its bots have seen, where, and in which tribes. */
export class PlayerStore {
  private readonly s: Record<string, BetterSqlite3.Statement>;
  private readonly queries = new Map<string, BetterSqlite3.Statement>();

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
  ) {
    db.function(PLAYER_TEXT_HAS, { deterministic: true }, textHas);
    this.s = {
      save: db.prepare(`INSERT INTO players (account_id, key, xuid, gamertag, name, tribe, online, first_seen, last_seen, search, tribes)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, key) DO UPDATE SET xuid = excluded.xuid,
        gamertag = excluded.gamertag, name = excluded.name, tribe = excluded.tribe, online = excluded.online,
        last_seen = excluded.last_seen, search = excluded.search, tribes = excluded.tribes`),
      saveServer: db.prepare(`INSERT INTO player_servers (account_id, key, server_id, online, implant, name, tribe, last_seen)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, key, server_id) DO UPDATE SET online = excluded.online,
        implant = excluded.implant, name = excluded.name, tribe = excluded.tribe, last_seen = excluded.last_seen`),
      one: db.prepare('SELECT * FROM players WHERE account_id = ? AND key = ?'),
      serversOf: db.prepare('SELECT * FROM player_servers WHERE account_id = ? AND key = ?'),
      online: db.prepare('SELECT key FROM players WHERE account_id = ? AND online = 1'),
    };
  }

  /** Writes a player whole: the directory row and one row per server. */
  save(accountId: string, player: Player): void {
    this.host.transaction(() => {
      this.s.save?.run(accountId, player.key, player.xuid, player.gamertag, player.name, player.tribe, player.online ? 1 : 0,
        player.firstSeen, player.lastSeen, searchTextOf(player), JSON.stringify(player.tribes));
      for (const server of player.servers) {
        this.s.saveServer?.run(accountId, player.key, server.serverId, server.online ? 1 : 0, server.implant, server.name, server.tribe, server.lastSeen);
      }
    });
  }

  player(accountId: string, key: string, scope: readonly string[] | null): Player | null {
    const row = this.s.one?.get(accountId, key) as PlayerRow | undefined;
    if (!row) return null;
    const servers = (this.s.serversOf?.all(accountId, key) as ServerRow[]).filter((server) => scope === null || scope.includes(server.server_id));
    // A user limited to some servers knows nothing of a player never seen on them.
    if (servers.length === 0 && scope !== null) return null;
    return this.playerFrom(row, servers, scope);
  }

  /** Keys of the account's players seen on any of these servers. */
  keysSeenOn(accountId: string, serverIds: readonly string[]): Set<string> {
    if (serverIds.length === 0) return new Set();
    const rows = this.query(`SELECT DISTINCT key FROM player_servers WHERE account_id = ? AND server_id IN (${serverIds.map(() => '?').join(', ')})`)
      .all(accountId, ...serverIds) as { key: string }[];
    return new Set(rows.map((row) => row.key));
  }

  /** Keys of the players online now, for the simulation. */
  onlineKeys(accountId: string): string[] {
    return (this.s.online?.all(accountId) as { key: string }[]).map((row) => row.key);
  }

  /** One page of the directory, most recently seen first, with the total and the number online. */
  page(query: PlayerQuery): { players: Player[]; total: number; onlineNow: number } {
    const where = ['p.account_id = ?'];
    const params: unknown[] = [query.accountId];
    const servers = query.serverId !== null ? [query.serverId] : query.scope;
    if (servers !== null) {
      // Seen on one of these servers (and, for a limited user, only those it covers).
      const allowed = query.scope === null ? servers : servers.filter((id) => query.scope?.includes(id));
      where.push(allowed.length === 0 ? '0' : `EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = p.account_id AND ps.key = p.key AND ps.server_id IN (${allowed.map(() => '?').join(', ')}))`);
      params.push(...allowed);
    }
    if (query.q !== '') {
      where.push("p.search LIKE ? ESCAPE '\\'");
      params.push(likePattern(query.q));
      if (query.scope !== null) {
        // The search text holds every server's names, tribes and implants: a limited user matches those only on its servers.
        const inScope = query.scope.length === 0 ? '0' : `ps.server_id IN (${query.scope.map(() => '?').join(', ')})`;
        where.push(`(${PLAYER_TEXT_HAS}(p.gamertag, ?) OR ${PLAYER_TEXT_HAS}(p.xuid, ?)
          OR EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = p.account_id AND ps.key = p.key AND ${inScope}
          AND (${PLAYER_TEXT_HAS}(ps.implant, ?) OR ${PLAYER_TEXT_HAS}(ps.name, ?) OR ${PLAYER_TEXT_HAS}(ps.tribe, ?))))`);
        params.push(query.q, query.q, ...query.scope, query.q, query.q, query.q);
      }
    }
    const base = where.join(' AND ');
    // Online means online on a server the caller may see: a limited user learns nothing of the others.
    const onlineParams = query.scope ?? [];
    const isOnline = query.scope === null ? 'p.online = 1'
      : query.scope.length === 0 ? '1 = 0'
      : `EXISTS (SELECT 1 FROM player_servers ps WHERE ps.account_id = p.account_id AND ps.key = p.key AND ps.online = 1 AND ps.server_id IN (${query.scope.map(() => '?').join(', ')}))`;
    const status = query.status === 'online' ? { clause: ` AND ${isOnline}`, params: onlineParams }
      : query.status === 'offline' ? { clause: ` AND NOT ${isOnline}`, params: onlineParams }
      : { clause: '', params: [] };
    const total = (this.query(`SELECT COUNT(*) AS n FROM players p WHERE ${base}${status.clause}`).get(...params, ...status.params) as { n: number }).n;
    const onlineNow = (this.query(`SELECT COUNT(*) AS n FROM players p WHERE ${base} AND ${isOnline}`).get(...params, ...onlineParams) as { n: number }).n;
    const rows = this.query(`SELECT p.* FROM players p WHERE ${base}${status.clause} ORDER BY (${isOnline}) DESC, p.last_seen DESC, p.key LIMIT ? OFFSET ?`)
      .all(...params, ...status.params, ...onlineParams, query.pageSize, query.page * query.pageSize) as PlayerRow[];
    const players = rows.map((row) => {
      const own = (this.s.serversOf?.all(query.accountId, row.key) as ServerRow[]).filter((server) => query.scope === null || query.scope.includes(server.server_id));
      return this.playerFrom(row, own, query.scope);
    });
    return { players, total, onlineNow };
  }

  /**
   * A player as seen on `scope`'s servers (every server when null): the tribes, the tribe and the last sighting come
   * only from those servers, so a user limited to some servers learns nothing seen on the others.
   */
  private playerFrom(row: PlayerRow, servers: readonly ServerRow[], scope: readonly string[] | null): Player {
    const inScope = scope === null ? null : new Set(scope);
    const tribes = (JSON.parse(row.tribes) as TribeRecord[]).filter((record) => inScope === null || inScope.has(record.serverId));
    const newest = <T,>(list: readonly T[], at: (item: T) => number): T | undefined => list.reduce<T | undefined>((best, item) => (best === undefined || at(item) > at(best) ? item : best), undefined);
    const tribe = inScope === null ? row.tribe : (newest(tribes.filter((record) => record.current), (record) => record.lastSeen)?.tribe ?? null);
    const lastSeen = inScope === null ? row.last_seen : (newest(servers, (server) => server.last_seen)?.last_seen ?? row.last_seen);
    const name = inScope === null ? row.name : (newest(servers.filter((server) => server.name !== ''), (server) => server.last_seen)?.name ?? null);
    return {
      key: row.key,
      xuid: row.xuid,
      gamertag: row.gamertag,
      name,
      tribe,
      online: servers.some((server) => server.online === 1),
      firstSeen: row.first_seen,
      lastSeen,
      tribes,
      servers: servers.map((server) => ({
        serverId: server.server_id,
        online: server.online === 1,
        implant: server.implant,
        name: server.name,
        tribe: server.tribe,
        lastSeen: server.last_seen,
      })),
    };
  }

  private query(sql: string): BetterSqlite3.Statement {
    let statement = this.queries.get(sql);
    if (!statement) {
      statement = this.db.prepare(sql);
      if (this.queries.size < 256) this.queries.set(sql, statement);
    }
    return statement;
  }
}
