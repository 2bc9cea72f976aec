import type { OrderPlan, OrderStep } from './bot-orders.ts';
import type { Bot, Store } from '../store.ts';

const SECOND = 1000;

/** How long each step of a launch takes on a PC, roughly as the simulated fleet does it. */
export const STEP_DELAYS_MS = {
  stopping: 4 * SECOND,
  launching: 6 * SECOND,
  joining: 8 * SECOND,
  spawning: 6 * SECOND,
  running: 5 * SECOND,
} as const;

export const QUEUED_DETAIL = 'Waiting for its turn to launch on its PC.';
export const STOPPING_DETAIL = 'Closing the game.';

function serverName(store: Store, bot: Bot): string {
  return (bot.serverId !== null && store.servers.get(bot.serverId)?.name) || 'its server';
}

const closing: OrderStep = {
  afterMs: 0,
  change: () => ({ state: 'stopping', detail: STOPPING_DETAIL, rawDetail: null }),
};

function queued(afterMs: number): OrderStep {
  return {
    afterMs,
    change: () => ({ state: 'queued', spawn: null, playerCount: null, detail: QUEUED_DETAIL, rawDetail: null }),
  };
}

/** From the launch queue into the game: launching, joining, spawning, running with `players` on the server. */
function launch(players: number, spawnWord: 'creation' | 'respawn'): OrderStep[] {
  return [
    { afterMs: STEP_DELAYS_MS.launching, change: () => ({ state: 'launching', spawn: 'menu', detail: null }) },
    {
      afterMs: STEP_DELAYS_MS.joining,
      change: (bot, store) => ({ state: 'joining', spawn: 'joining', detail: `Connecting to ${serverName(store, bot)}.` }),
    },
    { afterMs: STEP_DELAYS_MS.spawning, change: () => ({ state: 'spawning', spawn: spawnWord, detail: null }) },
    {
      afterMs: STEP_DELAYS_MS.running,
      change: () => ({ state: 'running', spawn: 'alive', playerCount: players, detail: null, players: { count: players } }),
    },
  ];
}

/** A start from rest: into the PC's launch queue at once, then into the game. */
export function startPlan(): OrderPlan {
  return { name: 'start', steps: [queued(0), ...launch(0, 'creation')] };
}

/**
 * The game closes and the bot goes back into its PC's launch queue, then into the game again. After a restart the
 * players on its server are still there; after a move to another server they are not known yet.
 */
export function relaunchPlan(name: 'restart' | 'move', bot: Bot): OrderPlan {
  const players = name === 'restart' ? (bot.live.playerCount ?? 0) : 0;
  return {
    name,
    steps: [closing, queued(STEP_DELAYS_MS.stopping), ...launch(players, name === 'restart' ? 'respawn' : 'creation')],
  };
}

/** The game closes and the bot rests. */
export function stopPlan(): OrderPlan {
  return {
    name: 'stop',
    steps: [
      closing,
      {
        afterMs: STEP_DELAYS_MS.stopping,
        change: () => ({ state: 'stopped', spawn: null, playerCount: null, detail: null, rawDetail: null }),
      },
    ],
  };
}
