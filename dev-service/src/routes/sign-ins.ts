import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest, notAllowed } from '../http/errors.ts';
import { namedVersion, saveVersioned } from '../http/record-version.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, nullable, oneOf, queryInteger, text } from '../http/validate.ts';
import { auditView, signInView } from '../views/history.ts';

/** Sign-ins are shown for 30 days. */
export const SIGN_INS_SHOWN_MS = 30 * 24 * 3_600_000;
export const HISTORY_LIMIT_MAX = 100;

export const SIGN_IN_TEXTS = {
  noKey: "You don't have permission to see this account's sign-ins.",
  ownerOnly: 'Only the account owner can do this.',
  notAWebhook: "That isn't a Discord webhook URL.",
} as const;

function requireOwner(auth: AccountAuth): void {
  if (!auth.user.owner) throw notAllowed(SIGN_IN_TEXTS.ownerOnly);
}

/**
 * The account's sign-ins (for who may manage users), its change history and the new-device sign-in alert (owner
 * only). The alert's address holds a secret, so a change of it is recorded without the address.
 */
export function registerSignInRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;

  router.get(
    '/account/sign-ins',
    withAccount(deps, (ctx, auth) => {
      if (!hasPermission(auth.user, 'users.manage')) throw notAllowed(SIGN_IN_TEXTS.noKey);
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: HISTORY_LIMIT_MAX, fallback: 25 });
      const since = clock.now() - SIGN_INS_SHOWN_MS;
      const rows = [];
      // Oldest first in memory: walk back from the newest.
      for (let i = store.signIns.length - 1; i >= 0 && rows.length < limit; i -= 1) {
        const attempt = store.signIns[i];
        if (attempt === undefined || attempt.at < since) break;
        if (attempt.accountId === auth.account.id) rows.push(signInView(attempt, null));
      }
      return ok(rows);
    }),
  );

  router.get(
    '/account/audit',
    withAccount(deps, (ctx, auth) => {
      requireOwner(auth);
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: HISTORY_LIMIT_MAX, fallback: 25 });
      return ok(store.history.auditOf(auth.account.id, limit).map((record) => auditView(record, null)));
    }),
  );

  router.get(
    '/account/sign-in-alerts',
    withAccount(deps, (_ctx, auth) => {
      requireOwner(auth);
      return ok({ webhookUrl: store.history.signInAlertOf(auth.account.id), version: store.versions.versionOf(auth.account.id, 'signInAlert', '') });
    }),
  );

  router.put(
    '/account/sign-in-alerts',
    withAccount(deps, async (ctx, auth) => {
      requireOwner(auth);
      const body = await ctx.body();
      const input = checkBody(body, { webhookUrl: nullable(text({ trim: true, max: 500 })) });
      const wanted = input.webhookUrl === '' ? null : input.webhookUrl;
      if (wanted !== null && !parseDiscordWebhook(wanted)) throw badRequest(SIGN_IN_TEXTS.notAWebhook);
      const accountId = auth.account.id;
      const before = store.history.signInAlertOf(accountId);
      const { version } = saveVersioned(store, { accountId, kind: 'signInAlert', id: '' }, namedVersion(ctx, body), () => {
        store.history.saveSignInAlert(accountId, wanted);
        if (before !== wanted) {
          const detail = wanted === null ? 'Turned the alert off' : before === null ? 'Turned the alert on' : 'Moved the alert to another channel';
          store.history.addAudit({ accountId, at: clock.now(), by: auth.user.username, action: 'signin-alerts.edit', detail });
        }
      });
      return ok({ webhookUrl: wanted, version });
    }),
  );

  router.post(
    '/account/sign-in-alerts/test',
    withAccount(deps, async (ctx, auth) => {
      requireOwner(auth);
      const input = checkBody(await ctx.body(), { url: text({ max: 500 }), kind: oneOf(['signin'] as const) });
      const address = parseDiscordWebhook(input.url);
      if (!address) throw badRequest(SIGN_IN_TEXTS.notAWebhook);
      const content = `Test post from ${auth.account.name}: sign-ins from new devices will show up in this channel.`;
      return ok(await deps.discord.post(address, { content, allowed_mentions: { parse: [] } }));
    }),
  );
}
