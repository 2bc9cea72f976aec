import { withAccount } from '../auth/guard.ts';
import { requirePermission, type PermissionKey } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, oneOf, text } from '../http/validate.ts';

export const WEBHOOK_TEST_TEXTS = {
  notAWebhook: "That isn't a Discord webhook URL.",
} as const;

export interface WebhookTestRoute {
  readonly path: string;
  /** The kinds this screen tests, each with the line the test post says. */
  readonly kinds: Readonly<Record<string, string>>;
  /** The right to change what the webhook belongs to; the test needs it on every server. */
  readonly permission: PermissionKey;
  readonly noKey: string;
  /** The refusal for a holder of the right who is limited to some servers. */
  readonly accountWide: string;
}

/**
 * "Send test" of a Discord webhook field: checks the caller's right and the address, then posts one short message
 * that mentions nobody. The address is checked here whatever the page checked: only Discord's own webhook addresses
 * are ever posted to.
 */
export function registerWebhookTestRoute(router: Router, deps: Deps, route: WebhookTestRoute): void {
  const kinds = Object.keys(route.kinds);
  router.post(
    route.path,
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, route.permission, { everyServer: true }, { noKey: route.noKey, accountWide: route.accountWide });
      const input = checkBody(await ctx.body(), { url: text({ max: 500 }), kind: oneOf(kinds) });
      const address = parseDiscordWebhook(input.url);
      if (!address) throw badRequest(WEBHOOK_TEST_TEXTS.notAWebhook);
      const content = `Test post from ${auth.account.name}: ${route.kinds[input.kind] ?? ''}`;
      return ok(await deps.discord.post(address, { content, allowed_mentions: { parse: [] } }));
    }),
  );
}
