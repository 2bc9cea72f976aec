import { withAccount } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { queryInteger } from '../http/validate.ts';
import { activityRecord, botRecord, fleetStats, serverRecord } from '../views/fleet.ts';

/** The largest `limit` of recent activity one overview answers. */
export const OVERVIEW_ACTIVITY_MAX = 500;

export function registerAccountRoutes(router: Router, deps: Deps): void {
  const { store } = deps;

  // Every user of an account sees all of its bots and servers; server scoping limits what they may change.
  router.get(
    '/account/overview',
    withAccount(deps, (ctx, auth) => {
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: OVERVIEW_ACTIVITY_MAX, fallback: 60 });
      const bots = store.botsOf(auth.account.id);
      return ok({
        bots: bots.map(botRecord),
        servers: store.serversOf(auth.account.id).map(serverRecord),
        stats: fleetStats(auth.account, bots),
        activity: store.activityOf(auth.account.id).slice(0, limit).map(activityRecord),
      });
    }),
  );
}
