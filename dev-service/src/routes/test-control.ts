import { revokeSession, revokeSessionsOfUser } from '../auth/sessions.ts';
import { tokenKey } from '../auth/tokens.ts';
import type { BotOrders } from '../fleet/bot-orders.ts';
import { iso } from '../clock.ts';
import type { DemoSignIn } from '../demo/demo-data.ts';
import type { Deps } from '../deps.ts';
import type { BotChange } from '../fleet/fleet.ts';
import { isJsonContentType, readJsonText } from '../http/body.ts';
import { HttpError, badRequest, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Handler, Router } from '../http/router.ts';
import {
  bool,
  checkBody,
  integer,
  isoTime,
  nullable,
  numberIn,
  optional,
  plainObject,
  text,
} from '../http/validate.ts';
import type { UpdateDownloads } from '../updates.ts';
import { botRecord } from '../views/fleet.ts';

/** Paths of the control surface; it exists only when the service runs in test mode. */
export const TEST_CONTROL_PREFIX = '/__test';

const DAY = 24 * 60 * 60 * 1000;

/** The store's setting that holds how far test mode moved the service's clock. */
export const CLOCK_OFFSET_SETTING = 'clockOffsetMs';

export interface TestControlOptions {
  readonly demoSignIns: readonly DemoSignIn[];
  /** Puts the demo data back as it was at start (same tokens); all sessions end, orders and a replaced manifest go. */
  readonly reset: () => void;
  /** The published updates, whose manifest a test may replace. */
  readonly downloads: UpdateDownloads;
}

const botChangeBody = {
  state: optional(text({ min: 1, max: 32 })),
  online: optional(bool),
  serverId: optional(nullable(text({ min: 1, max: 64 }))),
  autoJoin: optional(bool),
  startRequested: optional(bool),
  startsAt: optional(nullable(isoTime)),
  lastStateAt: optional(nullable(isoTime)),
  uptime7d: optional(nullable(numberIn(0, 100))),
  crashes24h: optional(integer(0, 100_000)),
  spawn: optional(nullable(text({ max: 32 }))),
  playerCount: optional(nullable(integer(0, 10_000))),
  detail: optional(nullable(text({ max: 500 }))),
  rawDetail: optional(nullable(text({ max: 10_000 }))),
  players: optional(plainObject),
  game: optional(plainObject),
  /** Who caused it, for the activity of a move to another server. */
  by: optional(text({ max: 32 })),
};

/** The longest delay a test may set between the steps of an order. */
const MAX_STEP_MS = 10 * 60 * 1000;

function ordersView(orders: BotOrders) {
  return {
    ...orders.pace(),
    orders: orders.pending().map((order) => ({ ...order, nextDueAt: iso(order.nextDueAt) })),
  };
}

function jsonOnly(handler: Handler): Handler {
  return (ctx) => {
    if (!isJsonContentType(ctx.req.headers['content-type'])) {
      throw new HttpError(415, 'Send a JSON body with the content type "application/json" (an empty object will do).');
    }
    return handler(ctx);
  };
}

/** Drops the fields that were left out, so they stay as they are. */
function definedOnly<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as Partial<T>;
}

/**
 * Lets end-to-end tests drive the service: change bots (the feed sends the delta), end sessions, turn users and
 * accounts off, end plans, move the clock, read the recorded sign-ins. Every change that can end sessions closes
 * the affected live-feed sockets at once.
 */
export function registerTestControlRoutes(router: Router, deps: Deps, options: TestControlOptions): void {
  const { store, clock, hub, fleet, orders } = deps;
  const p = TEST_CONTROL_PREFIX;
  // Changes need a JSON body: a page elsewhere cannot send one without a preflight, which it does not pass (DELETE
  // is preflighted in any case).
  const changes = {
    post: (pattern: string, handler: Handler) => router.post(pattern, jsonOnly(handler)),
    put: (pattern: string, handler: Handler) => router.put(pattern, jsonOnly(handler)),
  };

  router.get(`${p}/demo-sign-ins`, () => ok({ signIns: options.demoSignIns }));

  router.get(`${p}/sign-ins`, () =>
    ok({
      signIns: store.signIns
        .slice()
        .reverse()
        .map((attempt) => ({
          ...attempt,
          at: iso(attempt.at),
          account: attempt.accountId === null ? null : (store.accounts.get(attempt.accountId)?.name ?? null),
        })),
    }),
  );

  changes.post(`${p}/bots/:id`, async (ctx) => {
    const bot = store.bots.get(ctx.params.id ?? '');
    if (!bot) throw notFound(`No bot with the id ${ctx.params.id}.`);
    const input = checkBody(await ctx.body(), botChangeBody);
    if (input.serverId) {
      const server = store.servers.get(input.serverId);
      if (!server || server.accountId !== bot.accountId) throw badRequest("serverId must name a server of the bot's account.");
    }
    const { by, ...change } = input;
    // A state or server set from outside overrides whatever the bot's PC was doing.
    if (input.state !== undefined || input.serverId !== undefined) orders.cancel(bot.id);
    const delta = fleet.change(bot, definedOnly(change) as BotChange, by ?? '');
    return ok({ bot: botRecord(bot), delta });
  });

  changes.post(`${p}/sessions/revoke`, async (ctx) => {
    const input = checkBody(await ctx.body(), {
      session: optional(text({ min: 1, max: 512 })),
      username: optional(text({ min: 1, max: 64 })),
    });
    let revoked = 0;
    if (input.session !== undefined) {
      const entry = store.sessionTokens.get(tokenKey(input.session));
      const session = entry ? store.sessions.get(entry.sessionId) : undefined;
      if (!session) throw notFound('No session with this token.');
      if (!session.revoked) revoked += 1;
      revokeSession(store, session);
    } else if (input.username !== undefined) {
      const user = store.userByName(input.username);
      if (!user) throw notFound(`No user named ${input.username}.`);
      revoked += revokeSessionsOfUser(store, user.id);
    } else {
      throw badRequest('Give session (a session token) or username.');
    }
    hub.recheck();
    return ok({ revoked });
  });

  changes.post(`${p}/users/:username`, async (ctx) => {
    const user = store.userByName(ctx.params.username ?? '');
    if (!user) throw notFound(`No user named ${ctx.params.username}.`);
    const input = checkBody(await ctx.body(), { disabled: bool });
    user.disabled = input.disabled;
    store.saveUser(user);
    hub.recheck();
    return ok({ username: user.username, disabled: user.disabled });
  });

  changes.post(`${p}/accounts/:id`, async (ctx) => {
    const account = store.accounts.get(ctx.params.id ?? '');
    if (!account) throw notFound(`No account with the id ${ctx.params.id}.`);
    const input = checkBody(await ctx.body(), {
      disabled: optional(bool),
      planEnded: optional(bool),
      planEndsAt: optional(nullable(isoTime)),
    });
    if (input.disabled !== undefined) account.disabled = input.disabled;
    if (input.planEnded !== undefined) account.planEndsAt = input.planEnded ? clock.now() : clock.now() + 30 * DAY;
    if (input.planEndsAt !== undefined) account.planEndsAt = input.planEndsAt;
    store.saveAccount(account);
    hub.recheck();
    return ok({
      id: account.id,
      disabled: account.disabled,
      planEndsAt: account.planEndsAt === null ? null : iso(account.planEndsAt),
    });
  });

  changes.post(`${p}/clock`, async (ctx) => {
    const input = checkBody(await ctx.body(), { advanceMs: integer(0, 365 * DAY) });
    clock.advance(input.advanceMs);
    // Kept, so sessions ended by moving the clock stay ended after a restart.
    store.saveSetting(CLOCK_OFFSET_SETTING, String(clock.offset()));
    hub.recheck();
    // Steps of orders that came due are played now, one delta each, in order.
    const applied = orders.tick();
    return ok({ now: iso(clock.now()), applied });
  });

  router.get(`${p}/orders`, () => ok(ordersView(orders)));

  changes.post(`${p}/orders`, async (ctx) => {
    const input = checkBody(await ctx.body(), {
      paused: optional(bool),
      stepMs: optional(nullable(integer(0, MAX_STEP_MS))),
    });
    orders.setPace(definedOnly(input));
    return ok(ordersView(orders));
  });

  changes.post(`${p}/orders/step`, async (ctx) => {
    const input = checkBody(await ctx.body(), { botId: optional(text({ min: 1, max: 64 })) });
    if (input.botId !== undefined && !orders.has(input.botId)) throw notFound(`No order is pending for the bot ${input.botId}.`);
    const applied = orders.step(input.botId);
    return ok({ applied, ...ordersView(orders) });
  });

  // Discord posts go to the test's own receiver (an address on this computer), or, with null, are reported again.
  changes.post(`${p}/discord-receiver`, async (ctx) => {
    const input = checkBody(await ctx.body(), { receiver: nullable(text({ min: 1, max: 100 })) });
    if (input.receiver !== null && !/^http:\/\/127\.0\.0\.1:[0-9]{1,5}$/.test(input.receiver)) {
      throw badRequest('receiver must be http://127.0.0.1:{port}.');
    }
    deps.discord.useReceiver(input.receiver);
    return ok({ receiver: input.receiver });
  });

  // The text is served as it stands (also when it is not valid JSON), so tests can offer broken manifests too.
  changes.put(`${p}/update-manifest`, async (ctx) => {
    const text = await readJsonText(ctx.req);
    options.downloads.replaceManifest(Buffer.from(text, 'utf8'));
    return noContent();
  });

  router.delete(`${p}/update-manifest`, () => {
    options.downloads.useManifestFile();
    return noContent();
  });

  changes.post(`${p}/reset`, () => {
    options.reset();
    hub.recheck();
    return ok({ reset: true });
  });
}
