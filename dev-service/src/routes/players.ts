import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { oneOf, queryInteger } from '../http/validate.ts';
import type { Player } from '../store/players.ts';

export const PLAYER_PAGE_SIZE = 50;
const RECENT = 20;

export const PLAYER_TEXTS = {
  noView: "You don't have permission to see players.",
  notFound: 'No such player on your servers.',
} as const;

function requireView(auth: AccountAuth): void {
  if (!hasPermission(auth.user, 'requests.view')) throw notAllowed(PLAYER_TEXTS.noView);
}

/**
 * The player directory page by page and one player's detail, for users who see requests and players. A user limited
 * to some servers sees only players seen on them, and of each player only those servers.
 */
export function registerPlayerRoutes(router: Router, deps: Deps): void {
  const { store } = deps;

  const serverName = (id: string) => store.servers.get(id)?.name ?? '';
  const summary = (player: Player) => ({
    key: player.key,
    online: player.online,
    gamertag: player.gamertag,
    name: player.name,
    tribe: player.tribe,
    tribes: player.tribes.map((record) => ({ tribe: record.tribe })),
    servers: player.servers.map((server) => ({ serverId: server.serverId, server: serverName(server.serverId), online: server.online })),
    lastSeen: iso(player.lastSeen),
  });

  router.get(
    '/account/players',
    withAccount(deps, async (ctx, auth) => {
      requireView(auth);
      const q = (ctx.query.get('q') ?? '').trim().toLowerCase();
      if (q.length > 200) throw badRequest('q must be at most 200 characters.');
      const status = oneOf(['all', 'online', 'offline'] as const)(ctx.query.get('status') ?? 'all', 'status');
      const page = queryInteger(ctx.query, 'page', { min: 0, max: 1_000_000, fallback: 0 });
      const serverId = ctx.query.get('serverId') || null;
      const found = await deps.reads.run(auth, 'playerPage', { accountId: auth.account.id, scope: auth.user.serverIds, q, status, serverId, page, pageSize: PLAYER_PAGE_SIZE });
      return ok({ players: found.players.map(summary), total: found.total, pageSize: PLAYER_PAGE_SIZE, onlineNow: found.onlineNow });
    }),
  );

  router.get(
    '/account/players/detail',
    withAccount(deps, async (ctx, auth) => {
      requireView(auth);
      const key = ctx.query.get('key') ?? '';
      if (key === '' || key.length > 100) throw badRequest('key is not valid.');
      const accountId = auth.account.id;
      const scope = auth.user.serverIds;
      const detail = await deps.reads.run(auth, 'playerDetail', accountId, key, scope, RECENT);
      if (!detail) throw notFound(PLAYER_TEXTS.notFound);
      const { player } = detail;
      return ok({
        ...summary(player),
        xuid: player.xuid,
        firstSeen: iso(player.firstSeen),
        servers: player.servers.map((server) => ({
          serverId: server.serverId,
          server: serverName(server.serverId),
          online: server.online,
          implant: server.implant,
          name: server.name,
          tribe: server.tribe,
          lastSeen: iso(server.lastSeen),
        })),
        tribes: player.tribes
          .filter((record) => scope === null || scope.includes(record.serverId))
          .map((record) => ({ tribe: record.tribe, server: serverName(record.serverId), current: record.current, firstSeen: iso(record.firstSeen), lastSeen: iso(record.lastSeen) })),
        requests: detail.requests.map((row) => ({
          id: `log_${row.seq}`,
          command: row.data.command,
          name: row.data.name,
          server: serverName(row.serverId),
          status: row.data.status,
          at: iso(row.at),
        })),
        actions: detail.actions.map((row) => ({ id: `log_${row.seq}`, action: row.data.action, word: row.data.word, at: iso(row.at) })),
      });
    }),
  );
}
