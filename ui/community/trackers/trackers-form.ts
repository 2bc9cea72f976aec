import { isDiscordWebhook } from '../../shared/event-kit/discord-webhook.ts';

export type TrackerKind = 'osd' | 'golem' | 'icequeen';
export type BossKind = 'golem' | 'icequeen';

export interface Tracker {
  readonly kind: string;
  readonly enabled: boolean;
  readonly webhookUrl: string | null;
  readonly webhookSet: boolean;
  readonly rarities?: readonly string[];
  /** The service's version of the tracker, named by saves built on what was read (the crates, the address). */
  readonly version?: number;
}

export interface TrackerServer {
  readonly id: string;
  readonly name: string;
  readonly map: string | null;
}

export interface Drop {
  readonly id: string;
  readonly at: string;
  readonly server: string;
  readonly rarity: string;
  readonly lat: number;
  readonly lon: number;
}

export interface BossStatus {
  readonly serverId: string;
  readonly serverName: string | null;
  readonly boss: string;
  readonly status: string;
  readonly readyAt: string | null;
  readonly checkedAt: string | null;
}

export interface TrackersAnswer {
  readonly trackers: readonly Tracker[];
  readonly servers: readonly TrackerServer[];
  readonly drops: readonly Drop[];
  readonly bosses: readonly BossStatus[];
}

export const trackersPath = '/account/trackers';

/** Crates in the chooser's order, each with its label. */
export const crates = [
  { code: 'easy', label: 'Blue' },
  { code: 'medium', label: 'Yellow' },
  { code: 'hard', label: 'Red' },
  { code: 'legendary', label: 'Purple' },
] as const;

export const trackerTexts = {
  title: 'Trackers',
  status: 'Posts to your Discord when a supply drop lands on Extinction, and when the Ragnarok bosses can be fought.',
  scopedNote: "Trackers cover all the account's servers, so only users with every server can change them.",
  loading: 'Loading…',
  dropsPanel: 'Supply drops',
  dropsTitle: 'Orbital supply drops',
  allDrops: 'All drops in Logs',
  osdTitle: 'Post new drops',
  osdText: 'The bot sees a drop when it spawns and posts its colour and where it is.',
  cratesCaption: 'Crates to post',
  noCrates: 'None ticked, so nothing is posted.',
  noDrops: 'No drops seen yet. They show here as the bot spots them, posted or not.',
  seen: 'Seen',
  server: 'Server',
  crate: 'Crate',
  latLon: 'Lat / Lon',
  bossPanel: 'Boss timers',
  bossTitle: 'Ragnarok bosses',
  bossText:
    "Every 30 minutes the bot visits the Lava Golem's cave, then the Ice Queen's, and goes back to where it was. It waits its turn behind deliveries and teleports. Discord hears 5 minutes before a boss is ready, and again when it is.",
  golem: 'Lava Golem',
  icequeen: 'Ice Queen',
  noRagnarok: "None of your servers run Ragnarok, so there's nothing to visit.",
  lastChecked: 'Last checked',
  never: 'Never',
  notChecked: 'Not checked yet',
  ready: 'Ready',
  on: 'On',
  off: 'Off',
  addWebhook: 'Add a webhook',
  saving: 'Saving',
  webhookSet: 'Posting to a Discord webhook.',
  noWebhook: 'No Discord webhook yet.',
  saveWebhook: 'Save webhook',
  removeWebhook: 'Remove webhook',
  sendTest: 'Send test',
  badWebhook: 'Paste the webhook URL from Discord: Channel settings, Integrations, Webhooks, Copy Webhook URL.',
  sent: 'Sent. Check the channel.',
} as const;

/** A server runs the map: lower case, a trailing "_p" dropped, only a-z and 0-9 kept. No map matches nothing. */
export function runsMap(map: string | null, name: 'ragnarok' | 'extinction'): boolean {
  if (map === null) return false;
  return map.toLowerCase().replace(/_p$/, '').replace(/[^a-z0-9]/g, '') === name;
}

/** "{n} Extinction server(s)" or "No Extinction servers". */
export function serverCountNote(n: number, mapName: string): string {
  if (n === 0) return `No ${mapName} servers`;
  return `${n} ${mapName} server${n === 1 ? '' : 's'}`;
}

/** A span in whole minutes rounded up: "under a minute", "12 min", "1 h 0 min". */
export function spanText(ms: number): string {
  const minutes = Math.ceil(ms / 60_000);
  if (minutes <= 1) return 'under a minute';
  if (minutes < 60) return `${minutes} min`;
  return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
}

/** "just now" under a minute, else the span and " ago". */
export function sinceText(at: string, now: number): string {
  const ms = now - Date.parse(at);
  if (!(ms >= 60_000)) return 'just now';
  return `${spanText(ms)} ago`;
}

export function crateLabel(code: string): string {
  return crates.find((crate) => crate.code === code)?.label ?? code;
}

export function isCrate(code: string): boolean {
  return crates.some((crate) => crate.code === code);
}

/** Ticks or unticks a crate; the whole new list is sent. */
export function toggleCrate(rarities: readonly string[], code: string): string[] {
  return rarities.includes(code) ? rarities.filter((c) => c !== code) : [...rarities, code];
}

export function latLonText(lat: number, lon: number): string {
  return `${lat.toFixed(1)} / ${lon.toFixed(1)}`;
}

/** The word beside a tracker's switch. */
export function trackerState(tracker: Tracker): string {
  if (tracker.enabled) return trackerTexts.on;
  return tracker.webhookSet ? trackerTexts.off : trackerTexts.addWebhook;
}

/** Off with nowhere to post: the switch cannot turn it on. Turning off is always possible. */
export function switchLocked(tracker: Tracker): boolean {
  return !tracker.enabled && !tracker.webhookSet;
}

/** Typed text that is neither empty nor a Discord webhook. */
export function webhookInvalid(typed: string): boolean {
  const trimmed = typed.trim();
  return trimmed !== '' && !isDiscordWebhook(trimmed);
}

/** The one button beside the webhook text: save or remove a change, else test a stored webhook, else none. */
export function webhookButton(typed: string, tracker: Tracker): 'save' | 'remove' | 'test' | null {
  const trimmed = typed.trim();
  if (trimmed !== (tracker.webhookUrl ?? '')) return trimmed === '' ? 'remove' : 'save';
  return tracker.webhookSet ? 'test' : null;
}

export type BossCell = { readonly kind: 'unknown' } | { readonly kind: 'ready' } | { readonly kind: 'waiting'; readonly left: string; readonly readyAt: string };

/** One boss on one server: not checked yet, ready, or the time left until it is. */
export function bossCell(bosses: readonly BossStatus[], serverId: string, boss: BossKind, now: number): BossCell {
  const record = bosses.find((b) => b.serverId === serverId && b.boss === boss);
  if (!record || record.status === 'unknown') return { kind: 'unknown' };
  if (record.status === 'ready') return { kind: 'ready' };
  const readyAt = record.readyAt === null ? NaN : Date.parse(record.readyAt);
  const left = Number.isNaN(readyAt) ? 0 : readyAt - now;
  if (left <= 0 || record.readyAt === null) return { kind: 'ready' };
  return { kind: 'waiting', left: spanText(left), readyAt: record.readyAt };
}

/** The game's own name of the server, when a record carries one that differs from the account's name. */
export function gameServerName(bosses: readonly BossStatus[], server: TrackerServer): string | null {
  const other = bosses.find((b) => b.serverId === server.id && b.serverName !== null && b.serverName !== server.name);
  return other?.serverName ?? null;
}

/**
 * The latest look at the server's bosses. Times are compared as moments, not as text: "…:00.500Z" and "…:00Z"
 * written by different bots would otherwise sort by their characters.
 */
export function lastCheckedAt(bosses: readonly BossStatus[], serverId: string): string | null {
  let latest: { text: string; at: number } | null = null;
  for (const record of bosses) {
    if (record.serverId !== serverId || record.checkedAt === null) continue;
    const at = Date.parse(record.checkedAt);
    if (Number.isNaN(at)) continue;
    if (latest === null || at > latest.at) latest = { text: record.checkedAt, at };
  }
  return latest?.text ?? null;
}
