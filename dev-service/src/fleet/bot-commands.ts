import type { BotOrders } from './bot-orders.ts';
import { relaunchPlan, startPlan, stopPlan } from './bot-plans.ts';
import type { Clock } from '../clock.ts';
import type { Fleet } from './fleet.ts';
import { badRequest, conflict } from '../http/errors.ts';
import type { Bot, Server, Store } from '../store.ts';

export const BOT_ACTIONS = ['start', 'stop', 'restart'] as const;
export type BotAction = (typeof BOT_ACTIONS)[number];

/** States in which the game is up or on its way up. */
const UNDERWAY: ReadonlySet<string> = new Set(['queued', 'launching', 'joining', 'spawning', 'running']);

/** Refusal texts, written for the user who pressed the button. */
export const REFUSALS = {
  noServer: 'Put it on a server first.',
  pcOffline: "Its PC isn't connected.",
  restartNotRunning: "Restart works while it's running.",
  startWithAutoJoin: 'Auto-join is on, so it starts on its own.',
  alreadyStarted: 'A start is already requested for this bot.',
  stopWithAutoJoin: 'Auto-join is on, so it would start again on its own. Turn auto-join off first.',
  alreadyStopping: "It's already stopping.",
  nothingToStop: "It isn't running or starting.",
  unknownServer: "serverId must name one of your account's servers.",
} as const;

export function notOnNitradoText(server: Server): string {
  return `${server.name} isn't on Nitrado. Bots can only join servers on Nitrado.`;
}

export function serverTakenText(server: Server): string {
  return `${server.name} already has a bot. Each server can have one bot.`;
}

/** What the bot commands work with. */
export interface BotCommandDeps {
  readonly store: Store;
  readonly clock: Clock;
  readonly fleet: Fleet;
  readonly orders: BotOrders;
}

/** A change of a bot's settings; fields left out stay as they are. `server` null takes it off its server. */
export interface BotSettingsChange {
  readonly autoJoin?: boolean;
  readonly server?: Server | null;
}

function isUnderway(bot: Bot): boolean {
  return UNDERWAY.has(bot.state);
}

/** Whether the bot should be in the game: auto-join, or a start in force. */
function wantsToRun(bot: Bot): boolean {
  return bot.autoJoin || bot.startRequested;
}

function hasStartAhead(bot: Bot, now: number): boolean {
  return bot.startsAt !== null && bot.startsAt > now;
}

function recordControl(deps: BotCommandDeps, bot: Bot, detail: string, by: string): void {
  deps.store.addActivity(bot.accountId, { botId: bot.id, at: deps.clock.now(), kind: 'control', detail, by });
}

/** The server a move asks for, which must be one of the bot's account; null takes the bot off its server. */
export function targetServer(store: Store, bot: Bot, serverId: string | null): Server | null {
  if (serverId === null) return null;
  const server = store.servers.get(serverId);
  if (!server || server.accountId !== bot.accountId) throw badRequest(REFUSALS.unknownServer);
  return server;
}

function checkStart(bot: Bot): void {
  if (bot.serverId === null) throw conflict(REFUSALS.noServer);
  if (bot.autoJoin) throw conflict(REFUSALS.startWithAutoJoin);
  if (bot.startRequested) throw conflict(REFUSALS.alreadyStarted);
}

function checkStop(bot: Bot): void {
  if (bot.autoJoin) throw conflict(REFUSALS.stopWithAutoJoin);
  if (bot.startRequested) return;
  if (bot.state === 'stopping') throw conflict(REFUSALS.alreadyStopping);
  if (!isUnderway(bot)) throw conflict(REFUSALS.nothingToStop);
}

function checkRestart(bot: Bot): void {
  if (bot.serverId === null) throw conflict(REFUSALS.noServer);
  if (!bot.online) throw conflict(REFUSALS.pcOffline);
  if (bot.state !== 'running') throw conflict(REFUSALS.restartNotRunning);
}

/**
 * Start, stop or restart a bot of a customer, by the user named `by`. Refuses with 409 when the bot's state does not
 * allow it; otherwise records the control in the activity and gives the bot's PC the order, whose first step is
 * applied (and sent on the live feed) at once.
 */
export function controlBot(deps: BotCommandDeps, bot: Bot, action: BotAction, by: string): void {
  deps.store.transaction(() => applyControl(deps, bot, action, by));
}

function applyControl(deps: BotCommandDeps, bot: Bot, action: BotAction, by: string): void {
  const { fleet, orders } = deps;
  switch (action) {
    case 'start':
      checkStart(bot);
      recordControl(deps, bot, 'start', by);
      fleet.change(bot, { startRequested: true, startsAt: null });
      // A bot that is already in the game (auto-join was turned off meanwhile) simply stays.
      if (!isUnderway(bot)) orders.give(bot, startPlan());
      return;
    case 'stop':
      checkStop(bot);
      recordControl(deps, bot, 'stop', by);
      fleet.change(bot, { startRequested: false, startsAt: null });
      // Also a bot half way through a restart: it must come to rest, not stay "stopping".
      if (isUnderway(bot) || bot.state === 'stopping') orders.give(bot, stopPlan());
      else orders.cancel(bot.id);
      return;
    case 'restart':
      checkRestart(bot);
      recordControl(deps, bot, 'restart', by);
      orders.give(bot, relaunchPlan('restart', bot));
      return;
  }
}

function checkMove(store: Store, bot: Bot, server: Server | null): void {
  if (server === null || server.id === bot.serverId) return;
  if (server.nitradoServiceId === null) throw conflict(notOnNitradoText(server));
  const taken = [...store.bots.values()].some((other) => other.id !== bot.id && other.serverId === server.id);
  if (taken) throw conflict(serverTakenText(server));
}

function moveBot(deps: BotCommandDeps, bot: Bot, server: Server | null, by: string): void {
  const { fleet, orders, clock } = deps;
  const wasUnderway = isUnderway(bot) || bot.state === 'stopping';
  if (server === null) {
    // Off its server the bot cannot run: any start in force or ahead ends with it.
    fleet.change(bot, { serverId: null, startRequested: false, startsAt: null }, by);
    if (wasUnderway) orders.give(bot, stopPlan());
    else orders.cancel(bot.id);
    return;
  }
  fleet.change(bot, { serverId: server.id }, by);
  if (wasUnderway) {
    // It leaves the old server's game and joins the new one, or stops when it should not run.
    orders.give(bot, wantsToRun(bot) ? relaunchPlan('move', bot) : stopPlan());
  } else if (wantsToRun(bot) && !hasStartAhead(bot, clock.now()) && bot.state !== 'crashed') {
    orders.give(bot, startPlan());
  }
}

function switchAutoJoin(deps: BotCommandDeps, bot: Bot, on: boolean, by: string): void {
  const { fleet, orders, clock } = deps;
  recordControl(deps, bot, on ? 'auto-join on' : 'auto-join off', by);
  if (!on) {
    // A bot in the game keeps running as if started by hand, so it can be stopped with Stop.
    const order = orders.orderOf(bot.id);
    const keepGoing = order === null ? isUnderway(bot) : order !== 'stop';
    fleet.change(bot, keepGoing ? { autoJoin: false, startRequested: true } : { autoJoin: false });
    return;
  }
  fleet.change(bot, { autoJoin: true });
  const resting = bot.state === 'stopped' || bot.state === 'idle';
  if (resting && bot.serverId !== null && !orders.has(bot.id) && !hasStartAhead(bot, clock.now())) {
    orders.give(bot, startPlan());
  }
}

/**
 * Changes a bot's auto-join and server, by the user named `by`. Everything is checked before anything changes, so a
 * refused change leaves the bot as it was. Only what differs is changed and recorded in the activity.
 */
export function changeBotSettings(deps: BotCommandDeps, bot: Bot, change: BotSettingsChange, by: string): void {
  deps.store.transaction(() => applySettings(deps, bot, change, by));
}

function applySettings(deps: BotCommandDeps, bot: Bot, change: BotSettingsChange, by: string): void {
  if (change.server !== undefined) checkMove(deps.store, bot, change.server);
  if (change.server !== undefined && (change.server?.id ?? null) !== bot.serverId) {
    moveBot(deps, bot, change.server, by);
  }
  // After a move, so auto-join turned on starts the bot on its new server.
  if (change.autoJoin !== undefined && change.autoJoin !== bot.autoJoin) switchAutoJoin(deps, bot, change.autoJoin, by);
}
