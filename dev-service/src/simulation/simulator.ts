import type { Clock } from '../clock.ts';
import type { BotChange, Fleet } from '../fleet/fleet.ts';
import type { Random } from '../random.ts';
import type { Bot, Store } from '../store.ts';

const SECOND = 1000;

/** A crashed bot with auto-join goes back into its PC's launch queue this long after the crash. */
export const RELAUNCH_AFTER_MS = 180 * SECOND;

/** What happens next to one bot: a change (or none) and when to look at it again. */
export interface Move {
  readonly change: BotChange | null;
  readonly nextInMs: number;
}

const CRASH_DETAIL = 'The game closed unexpectedly. It relaunches on its own.';
const CRASH_RAW = [
  'Fatal error!\nShooterGame.exe!APrimalCharacter::TakeDamage()',
  'Assertion failed: IsValid() [File:UnrealEngine/Runtime/Core/Public/Containers/Array.h]',
  'Unhandled Exception: EXCEPTION_ACCESS_VIOLATION reading address 0x00000048',
];

function wantsToRun(bot: Bot): boolean {
  return bot.serverId !== null && (bot.autoJoin || bot.startRequested);
}

function serverName(store: Store, bot: Bot): string {
  return (bot.serverId !== null && store.servers.get(bot.serverId)?.name) || 'its server';
}

/** The next move of one bot, in the order a real bot goes: queued, launching, joining, spawning, running. */
export function planMove(store: Store, bot: Bot, now: number, random: Random): Move {
  const wait = (min: number, max: number) => random.between(min * SECOND, max * SECOND);

  if (!bot.online) {
    return { change: { online: true }, nextInMs: wait(2, 6) };
  }
  switch (bot.state) {
    case 'queued':
      return { change: { state: 'launching', spawn: 'menu', detail: null, rawDetail: null }, nextInMs: wait(6, 15) };
    case 'launching':
      return {
        change: { state: 'joining', spawn: 'joining', detail: `Connecting to ${serverName(store, bot)}.` },
        nextInMs: wait(5, 12),
      };
    case 'joining':
      return {
        change: { state: 'spawning', spawn: random.pick(['creation', 'respawn']), detail: null },
        nextInMs: wait(3, 8),
      };
    case 'spawning': {
      const players = random.between(0, 40);
      return {
        change: { state: 'running', spawn: 'alive', playerCount: players, players: { count: players } },
        nextInMs: wait(8, 20),
      };
    }
    case 'running':
      return runningMove(bot, random, wait);
    case 'crashed': {
      if (!wantsToRun(bot)) return { change: null, nextInMs: wait(20, 40) };
      const relaunchAt = (bot.lastStateAt ?? now) + RELAUNCH_AFTER_MS;
      if (now < relaunchAt) return { change: null, nextInMs: relaunchAt - now };
      return {
        change: { state: 'queued', detail: 'Waiting for its turn to launch on its PC.', rawDetail: null },
        nextInMs: wait(4, 10),
      };
    }
    case 'stopping':
      return {
        change: { state: 'stopped', spawn: null, playerCount: null, detail: null, rawDetail: null },
        nextInMs: wait(20, 40),
      };
    default: {
      // stopped, idle and any other resting state: start when the bot should run and its start time has come.
      if (!wantsToRun(bot)) return { change: null, nextInMs: wait(20, 40) };
      if (bot.startsAt !== null && bot.startsAt > now) return { change: null, nextInMs: bot.startsAt - now };
      return {
        change: { state: 'queued', startsAt: null, detail: 'Waiting for its turn to launch on its PC.' },
        nextInMs: wait(4, 10),
      };
    }
  }
}

/** Per look at a running bot (every 8 to 20 s): about one crash and one lost PC per bot every few hours. */
const CRASH_CHANCE = 0.004;
const PC_LOST_CHANCE = 0.003;
const DEATH_CHANCE = 0.08;

function runningMove(bot: Bot, random: Random, wait: (min: number, max: number) => number): Move {
  const roll = random.next();
  if (roll < CRASH_CHANCE) {
    return {
      change: { state: 'crashed', spawn: null, playerCount: null, detail: CRASH_DETAIL, rawDetail: random.pick(CRASH_RAW) },
      nextInMs: RELAUNCH_AFTER_MS,
    };
  }
  if (roll < CRASH_CHANCE + PC_LOST_CHANCE) return { change: { online: false }, nextInMs: wait(20, 60) };
  if (roll < CRASH_CHANCE + PC_LOST_CHANCE + DEATH_CHANCE) {
    return { change: { spawn: bot.live.spawn === 'dead' ? 'alive' : 'dead' }, nextInMs: wait(5, 15) };
  }
  const players = Math.max(0, (bot.live.playerCount ?? 0) + random.between(-3, 3));
  return { change: { playerCount: players, players: { count: players } }, nextInMs: wait(8, 20) };
}

/**
 * Moves the bots of the fleet through their states with a seeded random source, as their PCs would report it;
 * every change reaches the live feed through the fleet. The same seed and step times give the same run.
 */
export class FleetSimulator {
  private readonly dueAt = new Map<string, number>();
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly fleet: Fleet,
    private readonly clock: Clock,
    private readonly random: Random,
    /** Bots whose PC is carrying out an order (a control): their states come from the order, not from here. */
    private readonly isBusy: (botId: string) => boolean = () => false,
    /** Whether the bot's PC may connect at all: a PC an operator turned off stays offline. */
    private readonly pcIsOn: (bot: Bot) => boolean = () => true,
  ) {}

  /** Moves every bot whose time has come; answers how many changed. */
  step(): number {
    // One commit for the whole pass, however many bots moved.
    return this.store.transaction(() => this.moveDue());
  }

  private moveDue(): number {
    const now = this.clock.now();
    let changed = 0;
    for (const bot of this.store.bots.values()) {
      const due = this.dueAt.get(bot.id);
      if (due === undefined) {
        // A bot whose PC starts out offline stays so for a while, so the demo shows it.
        const first = bot.online ? this.random.between(SECOND, 6 * SECOND) : this.random.between(60 * SECOND, 120 * SECOND);
        this.dueAt.set(bot.id, now + first);
        continue;
      }
      if (due > now) continue;
      // An order waits for a PC that is not connected; connecting it is still the simulated PC's part.
      if (bot.online && this.isBusy(bot.id)) continue;
      if (!bot.online && !this.pcIsOn(bot)) continue;
      const move = planMove(this.store, bot, now, this.random);
      const connection = move.change?.online;
      if (connection === undefined) {
        if (move.change && this.fleet.change(bot, move.change)) changed += 1;
        this.dueAt.set(bot.id, now + move.nextInMs);
        continue;
      }
      // A PC connects and disconnects as a whole: every bot on it follows, so the bots and the PC never disagree.
      for (const mate of this.store.bots.values()) {
        if (mate.machine !== bot.machine) continue;
        if (this.fleet.change(mate, mate === bot ? (move.change ?? {}) : { online: connection })) changed += 1;
        this.dueAt.set(mate.id, now + move.nextInMs);
      }
    }
    return changed;
  }

  start(intervalMs = SECOND): void {
    if (this.timer) return;
    this.step();
    this.timer = setInterval(() => this.step(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
