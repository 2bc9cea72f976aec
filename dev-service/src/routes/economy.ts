import { withAccount } from '../auth/guard.ts';
import { hasPermission, requirePermission, type Grantee } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest } from '../http/errors.ts';
import { namedVersion, saveVersioned, withoutVersion } from '../http/record-version.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, integer, listOf, numberIn, objectOf, oneOf, text, type Check, type Checked } from '../http/validate.ts';
import { registerWebhookTestRoute } from './webhook-test.ts';

export const ECONOMY_TEXTS = {
  noKey: "You don't have permission to change points and playtime.",
  accountWide: 'Points are shared by all the account\'s servers, so only users with every server can change these.',
  badTimezone: "That time zone isn't one we know. Pick one from the list, or UTC.",
  badWebhook: "That isn't a Discord webhook URL.",
  webhookNeeded: 'The leaderboard post needs a Discord webhook.',
  emptyCurrency: 'Give the points a name.',
} as const;

/** The totals shown with the settings; kept beside them and never written through a request. */
export interface EconomyStats {
  readonly players: number;
  readonly points: number;
  readonly playtimeWeekSec: number;
}

const timeZones: ReadonlySet<string> = new Set(['UTC', ...Intl.supportedValuesOf('timeZone')]);

const timezone: Check<string> = (value, name) => {
  const zone = text({ max: 64 })(value, name);
  if (!timeZones.has(zone)) throw badRequest(ECONOMY_TEXTS.badTimezone);
  return zone;
};

const currency: Check<string> = (value, name) => {
  const trimmed = text({ trim: true, max: 24 })(value, name);
  if (trimmed === '') throw badRequest(ECONOMY_TEXTS.emptyCurrency);
  return trimmed;
};

/** Per-server factors: ids of up to 64 characters, each 0 to 100. */
const multipliers: Check<Record<string, number>> = (value, name) => {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw badRequest(`${name} must be a JSON object.`);
  const entries = Object.entries(value as Record<string, unknown>);
  if (entries.length > 500) throw badRequest(`${name} must have at most 500 entries.`);
  const result: Record<string, number> = {};
  for (const [id, factor] of entries) {
    if (id.length === 0 || id.length > 64) throw badRequest(`${name} has a server id that is too long.`);
    result[id] = numberIn(0, 100)(factor, `${name}.${id}`);
  }
  return result;
};

const webhook: Check<string | null> = (value, name) => {
  if (value === null) return null;
  const address = text({ trim: true, max: 500 })(value, name);
  if (address === '') return null;
  if (!parseDiscordWebhook(address)) throw badRequest(ECONOMY_TEXTS.badWebhook);
  return address;
};

/** The whole settings record; its fields and nothing else are stored. */
const settingsShape = {
  enabled: bool,
  currency,
  timezone,
  playtime: objectOf({ enabled: bool, points: integer(0, 100_000), everyMin: integer(1, 1440), dailyCap: integer(0, 10_000_000), serverMultipliers: multipliers }),
  firstJoin: objectOf({ enabled: bool, points: integer(0, 10_000_000) }),
  streak: objectOf({ enabled: bool, ladder: listOf(integer(0, 10_000_000), 30) }),
  commands: objectOf({ points: bool, playtime: bool, top: bool }),
  pay: objectOf({ enabled: bool, min: integer(0, 10_000_000), dailyLimit: integer(0, 1_000_000_000), taxPct: numberIn(0, 90) }),
  leaderboard: objectOf({
    enabled: bool,
    frequency: oneOf(['daily', 'weekly'] as const),
    weekday: integer(0, 6),
    hour: integer(0, 23),
    size: integer(3, 25),
    board: oneOf(['both', 'points', 'playtime'] as const),
    webhookUrl: webhook,
  }),
};

export type EconomySettings = Checked<typeof settingsShape>;

/** What a new account starts with: points on, nothing paid until it is set up. */
export function defaultEconomy(): EconomySettings {
  return {
    enabled: true,
    currency: 'Points',
    timezone: 'UTC',
    playtime: { enabled: false, points: 10, everyMin: 30, dailyCap: 0, serverMultipliers: {} },
    firstJoin: { enabled: false, points: 100 },
    streak: { enabled: false, ladder: [10] },
    commands: { points: true, playtime: true, top: true },
    pay: { enabled: false, min: 1, dailyLimit: 0, taxPct: 0 },
    leaderboard: { enabled: false, frequency: 'weekly', weekday: 0, hour: 18, size: 10, board: 'both', webhookUrl: null },
  };
}

/** Checks a whole settings record as the screen sends it; answers only the known fields. */
export function checkEconomy(body: unknown): EconomySettings {
  const settings = checkBody(body, settingsShape);
  if (settings.streak.ladder.length === 0) throw badRequest('streak.ladder must have at least 1 entry.');
  if (settings.leaderboard.enabled && settings.leaderboard.webhookUrl === null) throw badRequest(ECONOMY_TEXTS.webhookNeeded);
  return settings;
}

interface StoredEconomy {
  settings: EconomySettings;
  stats: EconomyStats;
}

const NO_STATS: EconomyStats = { players: 0, points: 0, playtimeWeekSec: 0 };

/** The stored record, or the defaults for an account that never saved one. */
export function storedEconomy(deps: Pick<Deps, 'store'>, accountId: string): StoredEconomy {
  const row = deps.store.rewards.economyOf(accountId);
  if (!row) return { settings: defaultEconomy(), stats: NO_STATS };
  let settings: EconomySettings;
  try {
    settings = checkEconomy(row.settings);
  } catch {
    settings = defaultEconomy();
  }
  const stats = (row.stats ?? NO_STATS) as EconomyStats;
  return { settings, stats };
}

export function saveEconomy(deps: Deps, accountId: string, stored: StoredEconomy): void {
  deps.store.rewards.saveEconomy(accountId, { settings: stored.settings, stats: stored.stats });
}

function mayEditEconomy(user: Grantee): boolean {
  return hasPermission(user, 'economy.edit') && user.serverIds === null;
}

/**
 * Points and playtime: one settings record per account. Every user of the account may read it (other screens show
 * the currency name); changing it needs `economy.edit` (or the owner) on every server, since points are shared by
 * all the account's servers.
 */
export function registerEconomyRoutes(router: Router, deps: Deps): void {
  router.get(
    '/account/economy',
    withAccount(deps, (_ctx, auth) => {
      const { settings, stats } = storedEconomy(deps, auth.account.id);
      const version = deps.store.versions.versionOf(auth.account.id, 'economy', '');
      if (mayEditEconomy(auth.user)) return ok({ settings: { ...settings, version }, stats });
      // The webhook's address is a secret of those who may change it; the others only learn that one is set.
      const { webhookUrl, ...leaderboard } = settings.leaderboard;
      return ok({ settings: { ...settings, leaderboard: { ...leaderboard, webhookUrl: null, webhookSet: webhookUrl !== null }, version }, stats });
    }),
  );

  router.put(
    '/account/economy',
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, 'economy.edit', { everyServer: true }, { noKey: ECONOMY_TEXTS.noKey, accountWide: ECONOMY_TEXTS.accountWide });
      const body = await ctx.body();
      const stored = storedEconomy(deps, auth.account.id);
      const data = withoutVersion(body);
      const onlySwitch = typeof data === 'object' && data !== null && !Array.isArray(data) && Object.keys(data).every((key) => key === 'enabled');
      // The "Points on" switch sends `enabled` alone and changes nothing else.
      const settings = onlySwitch ? { ...stored.settings, enabled: checkBody(data, { enabled: bool }).enabled } : checkEconomy(data);
      const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind: 'economy', id: '' }, namedVersion(ctx, body), () =>
        saveEconomy(deps, auth.account.id, { settings, stats: stored.stats }),
      );
      return ok({ ...settings, version });
    }),
  );

  registerWebhookTestRoute(router, deps, {
    path: '/account/economy/test-webhook',
    kinds: { leaderboard: 'the scheduled points leaderboard will show up in this channel.' },
    permission: 'economy.edit',
    noKey: ECONOMY_TEXTS.noKey,
    accountWide: ECONOMY_TEXTS.accountWide,
  });
}
