import { withAuth } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { snapshotOf } from '../views/fleet.ts';

export function registerLiveRoutes(router: Router, deps: Deps): void {
  const { store } = deps;

  // Operators see every bot of the service; everyone else the bots of their account.
  router.get(
    '/snapshot',
    withAuth(deps, (_ctx, auth) => {
      const bots = auth.user.admin ? [...store.bots.values()] : auth.account ? store.botsOf(auth.account.id) : [];
      return ok(snapshotOf(store, bots, auth.user.admin));
    }),
  );
}
