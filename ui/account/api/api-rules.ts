// The API screen's vocabulary and pure rules: scope groups, webhook events, summaries and the address field.

import { dateTimeFormat } from '../../core/date-time-format.ts';

export interface ScopeGroup {
  readonly label: string;
  readonly hint: string;
  readonly scopes: readonly string[];
  readonly dangerous: boolean;
}

export const scopeGroups: readonly ScopeGroup[] = [
  { label: 'Read players and servers', hint: "Who's on, gamertags, tribes, last seen", scopes: ['players.read'], dangerous: false },
  { label: 'Deliveries', hint: "Items, dinos and kits to a player who's on; bosses and titans never", scopes: ['deliver.items', 'deliver.dinos', 'deliver.kits'], dangerous: false },
  { label: 'Points', hint: 'Balances, history and leaderboards; give, take and move points', scopes: ['points.read', 'points.write'], dangerous: false },
  { label: 'Player actions', hint: 'XP, Tek engrams, ascensions, kill, cryopod, mindwipe, dino colour and imprint', scopes: ['players.manage', 'dinos.manage'], dangerous: false },
  { label: 'Moderation', hint: 'Kick, ban, unban, rename, whitelist', scopes: ['moderation'], dangerous: false },
  { label: 'Server and tribes', hint: 'Chat, broadcasts, messages, time, save, wild dino wipe, tribe renames and moves, giveaways', scopes: ['server.chat', 'server.manage', 'tribes.manage', 'events.run'], dangerous: false },
  { label: 'Webhooks', hint: 'Events sent to their site: joins, leaves, chat, kits, deliveries, points, trackers', scopes: ['webhooks', 'webhooks.chat', 'webhooks.kits'], dangerous: false },
  { label: 'Clear inventories', hint: "Can't be undone. 20 a day", scopes: ['players.destructive'], dangerous: true },
  { label: 'Destroy tribes', hint: "Tribes, their dinos, players or structures. Can't be undone. 5 a day", scopes: ['tribes.destroy'], dangerous: true },
  { label: 'Creative mode', hint: 'Lets a player fly and build anything', scopes: ['players.creative'], dangerous: true },
];

export const webhookEvents: readonly { event: string; label: string }[] = [
  { event: 'player.joined', label: 'Player joined' },
  { event: 'player.left', label: 'Player left' },
  { event: 'chat.message', label: 'Chat line' },
  { event: 'kit.used', label: 'Kit claimed' },
  { event: 'command.used', label: 'Other command used' },
  { event: 'delivery.done', label: 'Delivery done' },
  { event: 'delivery.failed', label: 'Delivery failed' },
  { event: 'points.changed', label: 'Points given or taken' },
  { event: 'tracker.osd', label: 'OSD spawned' },
  { event: 'tracker.boss', label: 'Boss timer' },
];

export const KEY_LIMIT = 10;

export interface ApiKey {
  readonly id: string;
  readonly name: string;
  readonly prefix: string;
  readonly scopes: readonly string[];
  readonly serverIds: readonly string[] | null;
  readonly ipAllow: readonly string[] | null;
  readonly disabled: boolean;
  readonly lastUsedAt: string | null;
  readonly lastUsedIp: string | null;
  readonly createdBy: string;
  readonly createdAt: string;
  /** The service's version of the key's record, named by a save so it never undoes a newer one unseen. */
  readonly version?: number;
}

export interface ApiWebhook {
  readonly id: string;
  readonly url: string;
  readonly events: readonly string[];
  readonly key: string | null;
  readonly disabled: boolean;
  readonly failures: number;
  readonly lastError: string | null;
}

export interface ApiCall {
  readonly id: string;
  readonly at: string;
  readonly key: string;
  readonly action: string;
  readonly status: string;
  readonly serverId: string | null;
  readonly xuid: string | null;
  readonly detail: string | null;
  readonly rawDetail: string | null;
}

export function holdsGroup(scopes: readonly string[], group: ScopeGroup): boolean {
  return group.scopes.every((scope) => scopes.includes(scope));
}

/** Ticking a group: held in full, all of it goes; otherwise it is completed. Scopes of no group stay. */
export function toggleGroup(scopes: readonly string[], group: ScopeGroup): string[] {
  if (holdsGroup(scopes, group)) return scopes.filter((scope) => !group.scopes.includes(scope));
  return [...scopes, ...group.scopes.filter((scope) => !scopes.includes(scope))];
}

export function canText(scopes: readonly string[]): string {
  if (scopes.length === 0) return 'Nothing yet';
  return scopeGroups.filter((group) => holdsGroup(scopes, group)).map((group) => group.label).join(', ');
}

export function serversText(serverIds: readonly string[] | null): string {
  if (serverIds === null) return 'All';
  return `${serverIds.length} server${serverIds.length === 1 ? '' : 's'}`;
}

/** The "Only from these IP addresses" field: split at spaces and commas; nothing left is null. */
export function parseIpList(text: string): string[] | null {
  const entries = text.split(/[\s,]+/).map((entry) => entry.trim()).filter((entry) => entry !== '');
  return entries.length === 0 ? null : entries;
}

export function eventLabel(event: string): string {
  return webhookEvents.find((entry) => entry.event === event)?.label ?? event;
}

export function dateTimeText(at: string | null): string {
  if (!at) return 'Never';
  const date = new Date(at);
  return Number.isNaN(date.getTime()) ? 'Never' : dateTimeFormat({ dateStyle: 'medium', timeStyle: 'short' }).format(date);
}
