import { withAccount } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { queryInteger } from '../http/validate.ts';
import type { RequestRecord } from '../store/requests.ts';

export const REQUEST_FEED_MAX = 100;
const REQUEST_FEED_DEFAULT = 25;
const ID_PATTERN = /^[a-z]{2,8}_[0-9a-z]{1,20}$/;

export const REQUEST_TEXTS = {
  noView: "You don't have permission to see requests.",
  before: 'before must be the id of a request.',
  unknownBefore: 'No such request on your servers; load the feed again.',
} as const;

/** A request as the feed answers it. */
export function requestView(record: RequestRecord) {
  return {
    id: record.id,
    at: iso(record.at),
    player: record.player,
    command: record.command,
    kit: record.kit,
    serverId: record.serverId === '' ? null : record.serverId,
    status: record.status,
    total: record.total,
    done: record.done,
    detail: record.detail,
    rawDetail: record.rawDetail,
  };
}

/**
 * The latest chat-command requests of the account's servers, newest first, for users who see requests. A user
 * limited to some servers gets only those servers' requests. `before` (a request id) pages to older ones.
 */
export function registerRequestRoutes(router: Router, deps: Deps): void {
  router.get(
    '/account/requests',
    withAccount(deps, (ctx, auth) => {
      if (!hasPermission(auth.user, 'requests.view')) throw notAllowed(REQUEST_TEXTS.noView);
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: REQUEST_FEED_MAX, fallback: REQUEST_FEED_DEFAULT });
      const before = ctx.query.get('before') || null;
      if (before !== null && !ID_PATTERN.test(before)) throw badRequest(REQUEST_TEXTS.before);
      const found = deps.store.requests.latest({ accountId: auth.account.id, scope: auth.user.serverIds, limit, before });
      // An id of another account, or one gone from the feed, names nothing here.
      if (found === null) throw badRequest(REQUEST_TEXTS.unknownBefore);
      return ok(found.map(requestView));
    }),
  );
}
