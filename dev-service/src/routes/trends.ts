import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { oneOf, queryInteger } from '../http/validate.ts';
import type { Millis } from '../store.ts';
import type { BucketRange, PointsSlot } from '../store/trends.ts';
import { storedEconomy } from './economy.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** The spans a chart may ask for, each cut into evenly spaced buckets. */
export const TREND_RANGES = {
  '24h': { stepMs: 15 * MINUTE, count: 96 },
  '7d': { stepMs: HOUR, count: 168 },
} as const;
type TrendRange = keyof typeof TREND_RANGES;

export const MAX_POINT_DAYS = 90;
/** Ledger totals are read in quarter hours, so days can be cut at any zone's midnight. */
const POINT_SLOT_MS = 15 * MINUTE;

export const TREND_TEXTS = {
  noView: "You don't have permission to see players.",
  noPoints: "You don't have permission to see players' points.",
  noServer: 'There is no server with this id among your servers.',
  noBot: 'There is no bot with this id on your account.',
  badId: (name: string) => `${name} is not valid.`,
} as const;

/** Buckets that end with the one holding `now`. */
export function bucketsEndingAt(now: Millis, range: TrendRange): BucketRange {
  const { stepMs, count } = TREND_RANGES[range];
  const last = Math.floor(now / stepMs) * stepMs;
  return { from: last - (count - 1) * stepMs, stepMs, count };
}

/** The calendar day (YYYY-MM-DD) of an instant in a time zone. */
function dayIn(zone: string): (at: Millis) => string {
  const format = new Intl.DateTimeFormat('en-CA', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' });
  return (at) => format.format(at);
}

/**
 * Points added and taken per calendar day in `zone`, for today and the `count - 1` days before it, oldest first;
 * days without entries read 0.
 */
export function pointsPerDay(slots: readonly PointsSlot[], now: Millis, count: number, zone: string): { day: string; earned: number; spent: number }[] {
  const dayOf = dayIn(zone);
  // Half-day steps never skip a calendar day, also where a day is 23 or 25 hours long.
  const labels: string[] = [];
  for (let at = now; labels.length < count; at -= 12 * HOUR) {
    const day = dayOf(at);
    if (labels.at(-1) !== day) labels.push(day);
  }
  const days = new Map(labels.reverse().map((day) => [day, { day, earned: 0, spent: 0 }]));
  for (const slot of slots) {
    const day = days.get(dayOf(slot.at));
    if (!day) continue;
    day.earned += slot.earned;
    day.spent += slot.spent;
  }
  return [...days.values()];
}

function queryId(query: URLSearchParams, name: string): string {
  const id = query.get(name) ?? '';
  if (id === '' || id.length > 64) throw badRequest(TREND_TEXTS.badId(name));
  return id;
}

function requireView(auth: AccountAuth, text: string): void {
  if (!hasPermission(auth.user, 'requests.view')) throw notAllowed(text);
}

/**
 * What the trend charts draw: players online on one server and one bot's uptime over the last 24 hours or 7 days
 * (from the samples the service takes), and points added and taken per day (from the ledger). Players and points
 * are for users who see players; a user limited to some servers reads only those servers. Uptime is shown with
 * every bot of the account, so every user of the account may read it.
 */
export function registerTrendRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;
  const range = (query: URLSearchParams) => oneOf(Object.keys(TREND_RANGES) as TrendRange[])(query.get('range') ?? '24h', 'range');
  const answer = (id: Record<string, string>, chosen: TrendRange, buckets: BucketRange, values: (number | null)[]) =>
    ok({ ...id, range: chosen, from: iso(buckets.from), stepSec: buckets.stepMs / 1000, values });

  router.get(
    '/account/trends/players',
    withAccount(deps, (ctx, auth) => {
      requireView(auth, TREND_TEXTS.noView);
      const serverId = queryId(ctx.query, 'serverId');
      const chosen = range(ctx.query);
      const server = store.servers.get(serverId);
      const scope = auth.user.serverIds;
      if (!server || server.accountId !== auth.account.id || (scope !== null && !scope.includes(serverId))) throw notFound(TREND_TEXTS.noServer);
      const buckets = bucketsEndingAt(clock.now(), chosen);
      return answer({ serverId }, chosen, buckets, store.trends.playersOf(serverId, buckets));
    }),
  );

  router.get(
    '/account/trends/uptime',
    withAccount(deps, (ctx, auth) => {
      const botId = queryId(ctx.query, 'botId');
      const chosen = range(ctx.query);
      const bot = store.bots.get(botId);
      if (!bot || bot.accountId !== auth.account.id) throw notFound(TREND_TEXTS.noBot);
      const buckets = bucketsEndingAt(clock.now(), chosen);
      return answer({ botId }, chosen, buckets, store.trends.runningOf(botId, buckets));
    }),
  );

  router.get(
    '/account/trends/points',
    withAccount(deps, (ctx, auth) => {
      requireView(auth, TREND_TEXTS.noPoints);
      const count = queryInteger(ctx.query, 'days', { min: 1, max: MAX_POINT_DAYS, fallback: 30 });
      const { timezone } = storedEconomy(deps, auth.account.id).settings;
      const now = clock.now();
      // A day more than asked covers the oldest day's midnight in any zone; what lies before it is left out.
      const slots = store.trends.pointsSlots(auth.account.id, now - (count + 1) * DAY, now + 1, POINT_SLOT_MS);
      return ok({ timezone, days: pointsPerDay(slots, now, count, timezone) });
    }),
  );
}
