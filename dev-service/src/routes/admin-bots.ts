import { withOperator } from '../auth/guard.ts';
import { BOT_ACTIONS, changeBotSettings, controlBot, REFUSALS, type BotAction } from '../fleet/bot-commands.ts';
import { relaunchPlan } from '../fleet/bot-plans.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { bool, checkBody, nullable, oneOf, optional, queryInteger, text } from '../http/validate.ts';
import { giveBot } from '../pcs/bot-assignment.ts';
import type { Account, ActivityEvent, Bot, Server, Store } from '../store.ts';

export const ADMIN_BOT_TEXTS = {
  inPool: 'Give the bot to a customer first.',
  unknownAccount: "There's no customer account with this id.",
  unknownServer: "serverId must name one of this customer's servers.",
  nothingToChange: 'Give accountId, serverId or autoJoin.',
} as const;

/** Events per page of a bot's log. */
export const BOT_EVENTS_MAX = 100;

const changeBody = {
  accountId: optional(nullable(text({ min: 1, max: 64 }))),
  serverId: optional(nullable(text({ min: 1, max: 64 }))),
  autoJoin: optional(bool),
};

const controlBody = { action: oneOf(BOT_ACTIONS) };

/** A bot as the operators' board lists it: whose it is, where it plays and what its PC last reported. */
export function adminBotView(store: Store, bot: Bot) {
  const account = bot.accountId === null ? undefined : store.accounts.get(bot.accountId);
  const server = bot.serverId === null ? undefined : store.servers.get(bot.serverId);
  return {
    id: bot.id,
    windowsUser: bot.windowsUser,
    machine: bot.machine,
    accountId: bot.accountId,
    account: account?.name ?? null,
    serverId: bot.serverId,
    server: server?.name ?? null,
    serverStatus: server?.nitradoStatus ?? null,
    state: bot.state,
    online: bot.online,
    live: { state: bot.state, spawn: bot.live.spawn, playerCount: bot.live.playerCount, detail: bot.live.detail },
    autoJoin: bot.autoJoin,
    startRequested: bot.startRequested,
    uptime7d: bot.uptime7d,
    crashes24h: bot.crashes24h,
  };
}

function customerServerView(store: Store, server: Server) {
  const instances = [...store.bots.values()].filter((bot) => bot.serverId === server.id).map((bot) => ({ id: bot.id }));
  return {
    id: server.id,
    name: server.name,
    instances,
    nitradoServiceId: server.nitradoServiceId === null ? '' : String(server.nitradoServiceId),
    nitradoStatus: server.nitradoStatus ?? '',
  };
}

function eventView(event: ActivityEvent) {
  return { id: event.id, at: iso(event.at), kind: event.kind, detail: event.detail, by: event.by };
}

function botOf(store: Store, ctx: RequestContext): Bot {
  const bot = store.bots.get(ctx.params.id ?? '');
  if (!bot) throw notFound("There's no bot with this id.");
  return bot;
}

function accountOf(store: Store, id: string): Account {
  const account = store.accounts.get(id);
  if (!account) throw badRequest(ADMIN_BOT_TEXTS.unknownAccount);
  return account;
}

function customerOf(store: Store, bot: Bot): Account {
  const account = bot.accountId === null ? undefined : store.accounts.get(bot.accountId);
  if (!account) throw conflict(ADMIN_BOT_TEXTS.inPool);
  return account;
}

function serverOfCustomer(store: Store, bot: Bot, serverId: string | null): Server | null {
  if (serverId === null) return null;
  const server = store.servers.get(serverId);
  if (!server || server.accountId !== bot.accountId) throw badRequest(ADMIN_BOT_TEXTS.unknownServer);
  return server;
}

function shortId(bot: Bot): string {
  return bot.id.slice(-6);
}

/**
 * Operators restart a bot whatever its state, as long as it has a server and its PC is connected: a bot stuck
 * half way is what a restart is for.
 */
function operatorControl(deps: Deps, bot: Bot, action: BotAction, by: string): void {
  if (action !== 'restart') {
    controlBot(deps, bot, action, by);
    return;
  }
  if (bot.serverId === null) throw conflict(REFUSALS.noServer);
  if (!bot.online) throw conflict(REFUSALS.pcOffline);
  deps.store.transaction(() => {
    deps.store.addActivity(bot.accountId, { botId: bot.id, at: deps.clock.now(), kind: 'control', detail: 'restart', by });
    deps.orders.give(bot, relaunchPlan('restart', bot));
  });
}

/**
 * The operators' bot board: every bot of the service, giving bots to customers and taking them back, putting them
 * on a customer's server, auto-join and controls, and each bot's log page by page. Every change is recorded in the
 * audit of the customer it concerns.
 */
export function registerAdminBotRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;
  const audit = (accountId: string | null, by: string, action: string, detail: string): void => {
    store.history.addAudit({ accountId, at: clock.now(), by, action, detail });
  };

  router.get(
    '/admin/instances',
    withOperator(deps, () => ok([...store.bots.values()].map((bot) => adminBotView(store, bot)))),
  );

  router.get(
    '/admin/accounts/:id/servers',
    withOperator(deps, (ctx) => {
      const account = store.accounts.get(ctx.params.id ?? '');
      if (!account) throw notFound(ADMIN_BOT_TEXTS.unknownAccount);
      return ok(store.serversOf(account.id).map((server) => customerServerView(store, server)));
    }),
  );

  router.get(
    '/admin/instances/:id/events',
    withOperator(deps, (ctx) => {
      const bot = botOf(store, ctx);
      const limit = queryInteger(ctx.query, 'limit', { min: 1, max: BOT_EVENTS_MAX, fallback: BOT_EVENTS_MAX });
      const before = ctx.query.get('before');
      if (before !== null && (before === '' || before.length > 64)) throw badRequest('before must name an event.');
      return ok((store.adminBots.eventsOf(bot.id, limit, before) ?? []).map(eventView));
    }),
  );

  router.patch(
    '/admin/instances/:id',
    withOperator(deps, async (ctx, auth) => {
      const bot = botOf(store, ctx);
      const input = checkBody(await ctx.body(), changeBody);
      if (input.accountId === undefined && input.serverId === undefined && input.autoJoin === undefined) {
        throw badRequest(ADMIN_BOT_TEXTS.nothingToChange);
      }
      const by = auth.user.username;
      store.transaction(() => {
        if (input.accountId !== undefined && input.accountId !== bot.accountId) {
          const before = bot.accountId === null ? undefined : store.accounts.get(bot.accountId);
          const account = input.accountId === null ? null : accountOf(store, input.accountId);
          giveBot(deps, bot, account, by);
          if (before) audit(before.id, by, 'bot.assign', `Took bot ${shortId(bot)} back from ${before.name}`);
          if (account) audit(account.id, by, 'bot.assign', `Gave bot ${shortId(bot)} to ${account.name}`);
        }
        if (input.serverId !== undefined) {
          const account = customerOf(store, bot);
          const server = serverOfCustomer(store, bot, input.serverId);
          if ((server?.id ?? null) !== bot.serverId) {
            changeBotSettings(deps, bot, { server }, by);
            const detail = server ? `Put bot ${shortId(bot)} on ${server.name}` : `Took bot ${shortId(bot)} off its server`;
            audit(account.id, by, 'bot.move', detail);
          }
        }
        if (input.autoJoin !== undefined) {
          const account = customerOf(store, bot);
          if (input.autoJoin !== bot.autoJoin) {
            changeBotSettings(deps, bot, { autoJoin: input.autoJoin }, by);
            audit(account.id, by, 'bot.auto-join', `Turned auto-join ${input.autoJoin ? 'on' : 'off'} for bot ${shortId(bot)}`);
          }
        }
      });
      return noContent();
    }),
  );

  router.post(
    '/admin/instances/:id/control',
    withOperator(deps, async (ctx, auth) => {
      const bot = botOf(store, ctx);
      const input = checkBody(await ctx.body(), controlBody);
      const account = customerOf(store, bot);
      store.transaction(() => {
        operatorControl(deps, bot, input.action, auth.user.username);
        audit(account.id, auth.user.username, 'bot.control', `Sent ${input.action} to bot ${shortId(bot)}`);
      });
      return noContent();
    }),
  );
}
