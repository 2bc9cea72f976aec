import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { requirePermission } from '../auth/permissions.ts';
import { BOT_ACTIONS, changeBotSettings, controlBot, targetServer } from '../fleet/bot-commands.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { bool, checkBody, nullable, oneOf, optional, text } from '../http/validate.ts';
import type { Bot, Server, Store } from '../store.ts';
import { botRecord } from '../views/fleet.ts';

export const BOT_RIGHTS_TEXTS = {
  noKey: "You don't have permission to manage bots.",
  botOnNoServer: 'Only a user who covers every server can change a bot that is on no server.',
  botElsewhere: "This bot is on a server you can't manage.",
} as const;

export function notYourServerText(server: Server): string {
  return `You can't put bots on ${server.name}: it isn't one of your servers.`;
}

const settingsBody = {
  autoJoin: optional(bool),
  serverId: optional(nullable(text({ min: 1, max: 64 }))),
};

const controlBody = { action: oneOf(BOT_ACTIONS) };

/** The bot of the request, which must belong to the caller's account; any other id is unknown to them. */
function botOfAccount(store: Store, ctx: RequestContext, auth: AccountAuth): Bot {
  const bot = store.bots.get(ctx.params.id ?? '');
  if (!bot || bot.accountId !== auth.account.id) throw notFound("There's no bot with this id on your account.");
  return bot;
}

/** The owner or `bots.manage`, and, for a user limited to some servers, a bot on one of them. */
function requireBotRights(auth: AccountAuth, bot: Bot): void {
  requirePermission(auth.user, 'bots.manage', { serverId: bot.serverId }, {
    noKey: BOT_RIGHTS_TEXTS.noKey,
    onNoServer: BOT_RIGHTS_TEXTS.botOnNoServer,
    elsewhere: BOT_RIGHTS_TEXTS.botElsewhere,
  });
}

/**
 * The bots page's changes: auto-join, moving a bot to a server or off it (which also cancels a pending start), and
 * start, stop and restart. Each is recorded in the account's activity with the user's name; the bot's PC then
 * moves it through its states, which the live feed carries.
 */
export function registerBotRoutes(router: Router, deps: Deps): void {
  const { store } = deps;

  router.patch(
    '/account/bots/:id',
    withAccount(deps, async (ctx, auth) => {
      const bot = botOfAccount(store, ctx, auth);
      requireBotRights(auth, bot);
      const input = checkBody(await ctx.body(), settingsBody);
      if (input.autoJoin === undefined && input.serverId === undefined) {
        throw badRequest('Give autoJoin or serverId.');
      }
      const server = input.serverId === undefined ? undefined : targetServer(store, bot, input.serverId);
      if (server) requirePermission(auth.user, 'bots.manage', { serverId: server.id }, { elsewhere: notYourServerText(server) });
      changeBotSettings(deps, bot, { autoJoin: input.autoJoin, server }, auth.user.username);
      return ok(botRecord(bot));
    }),
  );

  router.post(
    '/account/bots/:id/control',
    withAccount(deps, async (ctx, auth) => {
      const bot = botOfAccount(store, ctx, auth);
      requireBotRights(auth, bot);
      const input = checkBody(await ctx.body(), controlBody);
      controlBot(deps, bot, input.action, auth.user.username);
      return ok(botRecord(bot));
    }),
  );
}
