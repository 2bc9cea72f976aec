import type { Deps } from '../deps.ts';
import { isJsonContentType } from '../http/body.ts';
import { HttpError, badRequest, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Handler, Router } from '../http/router.ts';
import { checkBody, integer, nullable, optional, text } from '../http/validate.ts';
import { requestOf, type RequestDeliveries } from '../simulation/requests-simulator.ts';
import { requestView } from './requests.ts';
import { TEST_CONTROL_PREFIX } from './test-control.ts';

// Like every change of the control surface: a JSON body, which a page elsewhere cannot send without a preflight.
function jsonOnly(handler: Handler): Handler {
  return (ctx) => {
    if (!isJsonContentType(ctx.req.headers['content-type'])) throw new HttpError(415, 'Send a JSON body with the content type "application/json".');
    return handler(ctx);
  };
}

/**
 * Test mode only: a player uses a chat command on a server (as its bot would report it), and the open requests are
 * brought up to the service's clock at once instead of on the next tick.
 */
export function registerRequestTestRoutes(router: Router, deps: Deps, deliveries: RequestDeliveries): void {
  const { store, clock } = deps;
  const p = TEST_CONTROL_PREFIX;

  router.post(
    `${p}/requests`,
    jsonOnly(async (ctx) => {
      const input = checkBody(await ctx.body(), {
        serverId: text({ min: 1, max: 64 }),
        player: optional(nullable(text({ min: 1, max: 100 }))),
        command: text({ min: 1, max: 32 }),
        kit: optional(text({ max: 64 })),
        total: optional(integer(0, 50)),
        refusal: optional(nullable(text({ min: 1, max: 200 }))),
      });
      const server = store.servers.get(input.serverId);
      if (!server) throw notFound(`No server with the id ${input.serverId}.`);
      let asker = null;
      if (input.player) {
        const player = store.players.player(server.accountId, input.player, null);
        if (!player) throw badRequest(`No player ${input.player} on the server's account.`);
        const seen = player.servers.find((entry) => entry.serverId === server.id) ?? player.servers[0];
        asker = { key: player.key, name: player.gamertag ?? player.name ?? '', tribe: player.tribe ?? '', implant: seen?.implant ?? '', serverId: server.id };
      }
      const ask = { command: input.command, kit: input.kit ?? '', total: input.total ?? 0, refusal: input.refusal ?? null };
      const request = store.requests.add({ ...requestOf(server.accountId, asker, ask, clock.now()), serverId: server.id });
      return ok(requestView(request));
    }),
  );

  router.post(
    `${p}/requests/deliver`,
    jsonOnly(() => ok({ changed: deliveries.tick() })),
  );
}
