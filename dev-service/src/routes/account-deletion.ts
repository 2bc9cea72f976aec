import { withAccount } from '../auth/guard.ts';
import { tokenMatches } from '../auth/tokens.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed } from '../http/errors.ts';
import { noContent } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, text } from '../http/validate.ts';

export const DELETION_TEXTS = {
  ownerOnly: 'Only the account owner can delete the account.',
  wrongToken: "That isn't your current token.",
  confirm: 'Type DELETE to confirm.',
} as const;

/**
 * Deletes the caller's account for good: the owner only, with their current user token (not the session's) and the
 * word DELETE, both exactly as typed. Every session of the account ends with it, live feeds included.
 */
export function registerAccountDeletionRoutes(router: Router, deps: Deps): void {
  const { store, hub } = deps;

  router.post(
    '/account/delete',
    withAccount(deps, async (ctx, auth) => {
      if (!auth.user.owner) throw notAllowed(DELETION_TEXTS.ownerOnly);
      const input = checkBody(await ctx.body(), { current: text({ max: 512 }), confirm: text({ max: 64 }) });
      if (!tokenMatches(input.current, auth.user.tokenHash)) throw badRequest(DELETION_TEXTS.wrongToken);
      if (input.confirm !== 'DELETE') throw badRequest(DELETION_TEXTS.confirm);
      const accountId = auth.account.id;
      const people = new Set([...store.users.values()].filter((user) => user.accountId === accountId).map((user) => user.id));
      const sessions = [...store.sessions.values()].filter((session) => people.has(session.userId)).map((session) => session.id);
      // The account is gone at once; its history goes in steps, and the answer waits for the last of them.
      const purged = store.accountRemoval.remove(accountId);
      for (const sessionId of sessions) hub.endSession(sessionId, 'revoked');
      await purged;
      return noContent();
    }),
  );
}
