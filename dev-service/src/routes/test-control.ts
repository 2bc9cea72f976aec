import { revokeSession, revokeSessionsOfUser } from '../auth/sessions.ts';
import { tokenKey } from '../auth/tokens.ts';
import { iso } from '../clock.ts';
import type { DemoSignIn } from '../demo-data.ts';
import type { Deps } from '../deps.ts';
import type { BotChange } from '../fleet.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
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
import { botRecord } from '../views/fleet.ts';

/** Paths of the control surface; it exists only when the service runs in test mode. */
export const TEST_CONTROL_PREFIX = '/__test';

const DAY = 24 * 60 * 60 * 1000;

export interface TestControlOptions {
  readonly demoSignIns: readonly DemoSignIn[];
  /** Puts the demo data back as it was at start (same tokens); all sessions end. */
  readonly reset: () => void;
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
  const { store, clock, hub, fleet } = deps;
  const p = TEST_CONTROL_PREFIX;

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

  router.post(`${p}/bots/:id`, async (ctx) => {
    const bot = store.bots.get(ctx.params.id ?? '');
    if (!bot) throw notFound(`No bot with the id ${ctx.params.id}.`);
    const input = checkBody(await ctx.body(), botChangeBody);
    if (input.serverId) {
      const server = store.servers.get(input.serverId);
      if (!server || server.accountId !== bot.accountId) throw badRequest("serverId must name a server of the bot's account.");
    }
    const { by, ...change } = input;
    const delta = fleet.change(bot, definedOnly(change) as BotChange, by ?? '');
    return ok({ bot: botRecord(bot), delta });
  });

  router.post(`${p}/sessions/revoke`, async (ctx) => {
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
      revokeSession(session);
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

  router.post(`${p}/users/:username`, async (ctx) => {
    const user = store.userByName(ctx.params.username ?? '');
    if (!user) throw notFound(`No user named ${ctx.params.username}.`);
    const input = checkBody(await ctx.body(), { disabled: bool });
    user.disabled = input.disabled;
    hub.recheck();
    return ok({ username: user.username, disabled: user.disabled });
  });

  router.post(`${p}/accounts/:id`, async (ctx) => {
    const account = store.accounts.get(ctx.params.id ?? '');
    if (!account) throw notFound(`No account with the id ${ctx.params.id}.`);
    const input = checkBody(await ctx.body(), {
      disabled: optional(bool),
      planEnded: optional(bool),
    });
    if (input.disabled !== undefined) account.disabled = input.disabled;
    if (input.planEnded !== undefined) account.planEndsAt = input.planEnded ? clock.now() : clock.now() + 30 * DAY;
    hub.recheck();
    return ok({
      id: account.id,
      disabled: account.disabled,
      planEndsAt: account.planEndsAt === null ? null : iso(account.planEndsAt),
    });
  });

  router.post(`${p}/clock`, async (ctx) => {
    const input = checkBody(await ctx.body(), { advanceMs: integer(0, 365 * DAY) });
    clock.advance(input.advanceMs);
    hub.recheck();
    return ok({ now: iso(clock.now()) });
  });

  router.post(`${p}/reset`, () => {
    options.reset();
    hub.recheck();
    return ok({ reset: true });
  });
}
