import { withOperator } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { badRequest } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { queryInteger } from '../http/validate.ts';
import { auditView, signInView } from '../views/history.ts';
import { SIGN_INS_SHOWN_MS } from './sign-ins.ts';

/** The operators' lists show at most this many records of each kind; there is no paging. */
export const ADMIN_HISTORY_LIMIT_MAX = 500;

/** `accountId` of the query: an account id, or null for every account (absent or empty). */
function accountFilter(query: URLSearchParams): string | null {
  const id = query.get('accountId');
  if (id === null || id === '') return null;
  if (id.length > 64) throw badRequest('accountId is not valid.');
  return id;
}

/** Sign-ins and changes across every account, for operators, each with the name of its account. */
export function registerAdminSignInRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;

  const accountName = (accountId: string | null): string | null =>
    accountId === null ? null : (store.accounts.get(accountId)?.name ?? null);

  router.get(
    '/admin/sign-ins',
    withOperator(deps, (ctx) => {
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: ADMIN_HISTORY_LIMIT_MAX, fallback: ADMIN_HISTORY_LIMIT_MAX });
      const accountId = accountFilter(ctx.query);
      const failedOnly = ctx.query.get('failed') === '1';
      const since = clock.now() - SIGN_INS_SHOWN_MS;
      const rows = [];
      // Oldest first in memory: walk back from the newest.
      for (let i = store.signIns.length - 1; i >= 0 && rows.length < limit; i -= 1) {
        const attempt = store.signIns[i];
        if (attempt === undefined || attempt.at < since) break;
        if (accountId !== null && attempt.accountId !== accountId) continue;
        if (failedOnly && attempt.ok) continue;
        rows.push(signInView(attempt, accountName(attempt.accountId)));
      }
      return ok(rows);
    }),
  );

  router.get(
    '/admin/audit',
    withOperator(deps, (ctx) => {
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: ADMIN_HISTORY_LIMIT_MAX, fallback: ADMIN_HISTORY_LIMIT_MAX });
      const records = store.adminHistory.latest(accountFilter(ctx.query), limit);
      return ok(records.map((record) => auditView(record, accountName(record.accountId))));
    }),
  );
}
