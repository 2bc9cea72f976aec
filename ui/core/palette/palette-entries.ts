import type { Access } from '../access.ts';
import { currentBotStatus, currentlyConnected, currentStateWord, shortBotId } from '../bot-status.ts';
import { navigationFor } from '../frame/navigation.ts';
import type { InstanceMap } from '../live-types.ts';
import { recordAddress } from '../open-request.ts';
import type { BotRecord, ServerRecord } from '../overview-types.ts';
import { servicePath, withQuery } from '../service-path.ts';
import type { PaletteEntry, PaletteKind } from './palette-search.ts';

// What the palette can reach, as entries with where each one leads. Built from what the user may see: the
// navigation they get, the bots of their servers, and the records the service answers with their scope.

export type BotControl = 'start' | 'restart';

export type PaletteTarget =
  | { readonly kind: 'address'; readonly address: string }
  | { readonly kind: 'control'; readonly botId: string; readonly action: BotControl }
  | { readonly kind: 'sign-out' };

export interface PaletteItem extends PaletteEntry {
  readonly target: PaletteTarget;
}

export interface NamedRecord {
  readonly id: string;
  readonly name: string;
}

export interface PlayerSummary {
  readonly key: string;
  readonly gamertag?: string | null;
  readonly name?: string | null;
  readonly online?: boolean;
}

/** What the palette loads when it opens, each undefined until (and unless) it arrives. */
export interface PaletteRecords {
  readonly kits?: readonly NamedRecord[];
  readonly hunts?: readonly NamedRecord[];
  readonly giveaways?: readonly NamedRecord[];
  readonly pools?: readonly NamedRecord[];
  readonly boosts?: readonly { readonly id: string | null; readonly name: string }[];
  readonly players?: readonly PlayerSummary[];
}

export const paletteTexts = {
  signOut: 'Sign out',
  startBot: 'Start bot',
  restartBot: 'Restart bot',
} as const;

/** The muted word under each kind of record. */
export const kindWords: Readonly<Record<PaletteKind, string>> = {
  screen: 'Screen',
  action: 'Action',
  bot: 'Bot',
  server: 'Server',
  player: 'Player',
  kit: 'Kit',
  hunt: 'Scavenger hunt',
  giveaway: 'Giveaway',
  pool: 'Loot pool',
  boost: 'Points boost',
};

const go = (address: string): PaletteTarget => ({ kind: 'address', address });

function recordItems(kind: PaletteKind, records: readonly NamedRecord[] | undefined, path: string, label = (name: string) => name): PaletteItem[] {
  return (records ?? []).map((record) => ({
    id: `${kind}:${record.id}`,
    kind,
    label: label(record.name),
    also: [record.name],
    target: go(recordAddress(path, record.id)),
  }));
}

/**
 * The screens, bots, servers and actions: what the user has without loading anything. Actions come apart, to be
 * searched after every record.
 */
export function frameItems(access: Access, bots: readonly BotRecord[] | null, servers: readonly ServerRecord[] | null): { items: PaletteItem[]; actions: PaletteItem[] } {
  const items: PaletteItem[] = [];
  const actions: PaletteItem[] = [];
  for (const group of navigationFor(access)) {
    for (const entry of group.entries) {
      items.push({ id: `screen:${entry.path}`, kind: 'screen', label: entry.label, detail: group.label, target: go(entry.path) });
    }
  }
  actions.push({ id: 'action:sign-out', kind: 'action', label: paletteTexts.signOut, target: { kind: 'sign-out' } });
  if (access.operator) return { items, actions };

  const serverName = new Map((servers ?? []).map((server) => [server.id, server.name]));
  const mayControl = access.can('manageBots');
  const firstBotOn = new Map<string, string>();
  for (const bot of bots ?? []) {
    if (bot.serverId !== null && !access.coversServer(bot.serverId)) continue;
    if (bot.serverId !== null && !firstBotOn.has(bot.serverId)) firstBotOn.set(bot.serverId, bot.id);
    const name = `Bot ${shortBotId(bot.id)}`;
    const server = bot.serverId === null ? undefined : serverName.get(bot.serverId);
    items.push({ id: `bot:${bot.id}`, kind: 'bot', label: name, ...(server ? { also: [server] } : {}), target: go(recordAddress('/bots', bot.id)) });
    if (mayControl && bot.serverId !== null) {
      for (const action of ['start', 'restart'] as const) {
        const verb = action === 'start' ? paletteTexts.startBot : paletteTexts.restartBot;
        actions.push({ id: `${action}:${bot.id}`, kind: 'action', label: `${verb} ${shortBotId(bot.id)}`, target: { kind: 'control', botId: bot.id, action } });
      }
    }
  }
  for (const server of servers ?? []) {
    if (!access.coversServer(server.id)) continue;
    const bot = firstBotOn.get(server.id);
    // A server opens its bot; one without a bot opens its logs.
    const address = bot ? recordAddress('/bots', bot) : `/logs?${new URLSearchParams({ serverId: server.id }).toString()}`;
    items.push({ id: `server:${server.id}`, kind: 'server', label: server.name, target: go(address) });
  }
  return { items, actions };
}

/** The records loaded when the palette opened. */
export function loadedItems(records: PaletteRecords): PaletteItem[] {
  const players = (records.players ?? []).map((player): PaletteItem => {
    const tag = player.gamertag?.trim() || player.name?.trim() || player.key;
    const name = player.name?.trim();
    return {
      id: `player:${player.key}`,
      kind: 'player',
      label: tag,
      ...(name && name !== tag ? { detail: name, also: [name] } : {}),
      target: go(recordAddress('/players', player.key)),
    };
  });
  const boosts = (records.boosts ?? []).filter((boost): boost is NamedRecord => boost.id !== null);
  return [
    ...recordItems('kit', records.kits, '/kits', (name) => `/kit ${name}`),
    ...recordItems('hunt', records.hunts, '/events/hunts'),
    ...recordItems('giveaway', records.giveaways, '/events/giveaways'),
    ...recordItems('pool', records.pools, '/events/loot'),
    ...recordItems('boost', boosts, '/events/boosts'),
    ...players,
  ];
}

/**
 * The actions that cannot be taken now, by the bots' live state: Start shows while a bot is not set to run, Restart
 * while it runs (as the bot's side panel offers them).
 */
export function unavailableActions(actions: readonly PaletteItem[], bots: ReadonlyMap<string, BotRecord>, instances: InstanceMap): Set<PaletteItem> {
  return new Set(actions.filter((item) => !actionAvailable(item, bots, instances)));
}

function actionAvailable(item: PaletteItem, bots: ReadonlyMap<string, BotRecord>, instances: InstanceMap): boolean {
  if (item.target.kind !== 'control') return true;
  const bot = bots.get(item.target.botId);
  if (!bot || bot.serverId === null) return false;
  const view = instances.get(bot.id);
  if (item.target.action === 'start') return !bot.autoJoin && !bot.startRequested;
  return (bot.autoJoin || bot.startRequested) && currentlyConnected(bot, view) && currentStateWord(bot, view) === 'running';
}

/** The second line of a bot or server entry, by the live state: its server and status. */
export function botDetail(bot: BotRecord, instances: InstanceMap, serverName: string | undefined): string {
  const status = currentBotStatus(bot, instances.get(bot.id)).label;
  return serverName ? `${serverName} · ${status}` : status;
}

/** Where the palette asks for records: only what the user may read. */
export function recordPaths(access: Access, playerQuery: string): { kits: string; events: string; boosts: string; players: string | null } {
  return {
    kits: '/account/kits',
    events: '/account/events',
    boosts: '/account/boosts',
    players: access.can('viewRequests') ? withQuery(servicePath`/account/players`, { q: playerQuery.trim() || undefined }) : null,
  };
}
