import type { InstanceView } from './live-types.ts';
import type { BotRecord } from './overview-types.ts';
import type { Tone } from './tone.ts';

// The one reading of bot state words: every screen that shows a bot gets its label, tone and group from here.

export type StatusGroup = 'attention' | 'progress' | 'running' | 'idle';

export interface BotStatus {
  readonly label: string;
  readonly tone: Tone;
  readonly group: StatusGroup;
}

/** Group labels, in the order lists sort them (lower first). */
export const statusGroups: Readonly<Record<StatusGroup, { readonly label: string; readonly order: number }>> = {
  attention: { label: 'Needs attention', order: 0 },
  progress: { label: 'In progress', order: 1 },
  running: { label: 'Running', order: 2 },
  idle: { label: 'Idle', order: 3 },
};

const offline: BotStatus = { label: 'Offline', tone: 'err', group: 'attention' };
const idle: BotStatus = { label: 'Idle', tone: 'idle', group: 'idle' };

// Maps, not object literals: a state word such as "constructor" must not find something on a prototype.
const byState: ReadonlyMap<string, BotStatus> = new Map<string, BotStatus>([
  ['running', { label: 'Running', tone: 'ok', group: 'running' }],
  ['crashed', { label: 'Crashed', tone: 'err', group: 'attention' }],
  ['queued', { label: 'Queued', tone: 'warn', group: 'progress' }],
  ['launching', { label: 'Launching', tone: 'warn', group: 'progress' }],
  ['joining', { label: 'Joining', tone: 'warn', group: 'progress' }],
  ['spawning', { label: 'Spawning', tone: 'warn', group: 'progress' }],
  ['stopping', { label: 'Stopping', tone: 'warn', group: 'progress' }],
  ['stopped', { label: 'Stopped', tone: 'idle', group: 'idle' }],
]);

/** Label, tone and group of a bot. A bot whose PC is offline reads "Offline" whatever its state word. */
export function botStatus(state: string | null | undefined, connected: boolean): BotStatus {
  if (!connected) return offline;
  return (state != null && byState.get(state)) || idle;
}

/** A bot whose start time lies ahead while its PC is connected. */
export const pendingStartStatus: BotStatus = { label: 'Starting', tone: 'warn', group: 'progress' };

/** The state word to show: the live instance's when it reports one, else the overview record's. */
export function currentStateWord(bot: BotRecord, view: InstanceView | undefined): string {
  const live = view?.sections.instance.state;
  return typeof live === 'string' ? live : bot.state;
}

/** Whether the bot's PC is connected: the live flag when the feed knows the bot, else the overview record's. */
export function currentlyConnected(bot: BotRecord, view: InstanceView | undefined): boolean {
  return view ? view.online : bot.online;
}

/** `bot status` of an overview bot, taking the live values first. */
export function currentBotStatus(bot: BotRecord, view: InstanceView | undefined): BotStatus {
  return botStatus(currentStateWord(bot, view), currentlyConnected(bot, view));
}

const inGameTexts: ReadonlyMap<string, string> = new Map([
  ['alive', 'Alive in game'],
  ['dead', 'Dead, respawning'],
  ['respawn', 'On the respawn screen'],
  ['creation', 'Creating character'],
  ['joining', 'Travelling to server'],
  ['menu', 'In the main menu'],
]);

/** What the bot's character is doing in game, from the live `spawn` word; null when there is nothing to say. */
export function inGameStateText(spawn: string | null | undefined): string | null {
  return spawn == null ? null : (inGameTexts.get(spawn) ?? null);
}

export interface ActivityInput {
  readonly kind: string;
  readonly detail: string;
  readonly by: string;
}

export interface ActivityText {
  readonly text: string;
  readonly tone: Tone;
}

const stateTexts: ReadonlyMap<string, ActivityText> = new Map<string, ActivityText>([
  ['running', { text: 'is running', tone: 'ok' }],
  ['crashed', { text: 'crashed', tone: 'err' }],
  ['queued', { text: 'is waiting for its turn to launch', tone: 'warn' }],
  ['launching', { text: 'is launching the game', tone: 'warn' }],
  ['joining', { text: 'is joining its server', tone: 'warn' }],
  ['spawning', { text: 'is spawning', tone: 'warn' }],
  ['stopping', { text: 'is stopping', tone: 'warn' }],
  ['stopped', { text: 'stopped', tone: 'idle' }],
  ['idle', { text: 'is idle', tone: 'idle' }],
]);

const controlTexts: ReadonlyMap<string, string> = new Map([
  ['start', 'was started'],
  ['stop', 'was stopped'],
  ['restart', 'was restarted'],
  ['auto-join on', 'had auto-join turned on'],
  ['auto-join off', 'had auto-join turned off'],
]);

function bySuffix(by: string | null | undefined): string {
  return by ? ` by ${by}` : '';
}

/**
 * An activity event in words: a predicate that follows the bot's name ("Bot 4f2a9c" + " was restarted by anna").
 * Screens that show it alone pass it through `capitalised`.
 */
export function activityText(event: ActivityInput): ActivityText {
  const detail = event.detail ?? '';
  switch (event.kind) {
    case 'state':
      // A state change is the bot's own doing: never "by" anyone.
      return stateTexts.get(detail) ?? { text: `is ${detail}`, tone: 'idle' };
    case 'online':
      return { text: 'came online', tone: 'ok' };
    case 'offline':
      return { text: 'went offline', tone: 'err' };
    case 'assigned':
      return { text: detail + bySuffix(event.by), tone: 'idle' };
    case 'control':
      return { text: (controlTexts.get(detail) ?? detail) + bySuffix(event.by), tone: 'idle' };
    default:
      return { text: detail, tone: 'idle' };
  }
}

/** The text with its first letter in upper case, for an activity text shown on its own. */
export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** The last 6 characters of a bot id, the only form in which customers see a bot. */
export function shortBotId(id: string): string {
  return id.length <= 6 ? id : id.slice(-6);
}
