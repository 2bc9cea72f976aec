import { discordWebhookPattern } from '../../shared/event-kit/discord-webhook.ts';
import { currencyName, type EconomySettings, type EconomyStats } from '../../shared/economy/economy-types.ts';

export const economyTexts = {
  title: 'Points and playtime',
  loading: 'Loading…',
  scopedNote: "Points are shared by all the account's servers, so only users with every server can change these.",
  pointsTitle: 'Points',
  pointsOn: 'Points on',
  pointsOnDescription: 'Players earn and spend points on all your servers.',
  pointsOffDescription: 'Off: nobody earns, and kits and commands with a cost are free. Playtime is still counted.',
  currencyLabel: "What they're called",
  currencyHint: 'Shown to players in chat, like 500 Gems.',
  currencyField: 'Currency name',
  timezoneLabel: 'Time zone',
  timezoneHint: 'For days, streaks, boosts and the leaderboard post.',
  earningTitle: 'Earning',
  earningCounted: ' Time is only counted while one of your bots is on that server.',
  noPlaytime: "Players don't earn for playtime.",
  forTimeOnline: 'For time online',
  perServer: 'Per server (1 = normal, 2 = double)',
  boostNote: 'Boost times (like double points at weekends) are under Events, Points boosts.',
  welcome: 'Welcome bonus',
  welcomeTail: ", once per player (by XUID, so a new character doesn't get it again)",
  streak: 'Daily streak',
  streakNote:
    "Paid the first time they're on each day. Miss a day and it starts again from day 1; after the last day it stays at the last amount.",
  removeDay: 'Remove the last day',
  addDay: 'Add a day',
  commandsTitle: 'Player commands',
  commandsDescription: 'What players can type in chat.',
  leaderboardTitle: 'Leaderboard on Discord',
  leaderboardPanel: 'Leaderboard post',
  leaderboardDescription: 'Posts the top players to a channel at the time you pick.',
  leaderboardOn: 'Leaderboard post on',
  webhookEmptyHint: 'Needed for the post.',
  noLimit: 'no limit',
} as const;

export const weekdayNames = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'] as const;

export const streakLimits = { minDays: 1, maxDays: 30 } as const;

/** The IANA names the platform offers; "UTC" and "Europe/London" where it offers none. */
export function timeZoneNames(): string[] {
  const supported = typeof Intl.supportedValuesOf === 'function' ? Intl.supportedValuesOf('timeZone') : [];
  return supported.length > 0 ? supported : ['UTC', 'Europe/London'];
}

/** The copy as compared and sent: `enabled` as stored (the switch saves on its own), texts trimmed. */
export function normaliseEconomy(copy: EconomySettings, storedEnabled: boolean): EconomySettings {
  const webhook = copy.leaderboard.webhookUrl?.trim() ?? '';
  // webhookSet is the service's note to users who may not see the address; it is never sent back.
  const { webhookSet: _note, ...leaderboard } = copy.leaderboard;
  void _note;
  return {
    ...copy,
    enabled: storedEnabled,
    currency: copy.currency.trim(),
    leaderboard: { ...leaderboard, webhookUrl: webhook === '' ? null : webhook },
  };
}

/** Save stays disabled: no name, an unknown time zone, a webhook that is not Discord's, or a post with no webhook. */
export function economyInvalid(normalised: EconomySettings, zones: ReadonlySet<string>): boolean {
  const { webhookUrl, enabled } = normalised.leaderboard;
  return (
    normalised.currency === '' ||
    (normalised.timezone !== 'UTC' && !zones.has(normalised.timezone)) ||
    (webhookUrl !== null && !discordWebhookPattern.test(webhookUrl)) ||
    (enabled && webhookUrl === null)
  );
}

const whole = (value: number, locale?: string) => Math.round(value).toLocaleString(locale);

/** The start of the Earning panel's description: what two hours online earn, and during a 2x boost. */
export function earningPreview(playtime: EconomySettings['playtime'], currency: string, locale?: string): string {
  if (!playtime.enabled || playtime.points === 0) return economyTexts.noPlaytime;
  const rate = (playtime.points * 60) / playtime.everyMin;
  const cap = (value: number) => (playtime.dailyCap > 0 ? Math.min(value, playtime.dailyCap) : value);
  const dailyMost = playtime.dailyCap > 0 && rate * 2 > playtime.dailyCap ? ' (the daily most)' : '';
  return `A player online for 2 hours earns ${whole(cap(rate * 2), locale)} ${currencyName(currency)}${dailyMost}, or ${whole(cap(rate * 4), locale)} during a 2x boost.`;
}

/** The header's status line once the record is there. */
export function statsLine(stats: EconomyStats, currency: string, locale?: string): string {
  const players = Math.round(stats.players);
  return `${whole(players, locale)} player${players === 1 ? '' : 's'} with a wallet, ${whole(stats.points, locale)} ${currencyName(currency)} held, ${whole(stats.playtimeWeekSec / 3600, locale)}h played in the last 7 days.`;
}

/** A server's factor: exactly 1 takes the server out of the map, so the record equals one that never had it. */
export function withMultiplier(map: Record<string, number>, serverId: string, value: number): Record<string, number> {
  const next = { ...map };
  if (value === 1) delete next[serverId];
  else next[serverId] = value;
  return next;
}

export const ladderEdits = {
  set: (ladder: readonly number[], index: number, value: number) => ladder.map((entry, i) => (i === index ? value : entry)),
  removeLast: (ladder: readonly number[]) => (ladder.length > streakLimits.minDays ? ladder.slice(0, -1) : [...ladder]),
  add: (ladder: readonly number[]) => (ladder.length >= streakLimits.maxDays ? [...ladder] : [...ladder, ladder.at(-1) ?? 0]),
};

