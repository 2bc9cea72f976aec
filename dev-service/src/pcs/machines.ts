import { randomBytes } from 'node:crypto';
import { hashToken, newToken } from '../auth/tokens.ts';
import type { Deps } from '../deps.ts';
import { conflict } from '../http/errors.ts';
import type { Bot, Millis, Store } from '../store.ts';
import type { Machine } from '../store/pcs.ts';

/** Agent tokens get their own prefix, so they are never mistaken for a user's or a session's. */
export const AGENT_TOKEN_PREFIX = 'fwa_';

export const PC_TEXTS = {
  notWaiting: 'Only a PC waiting for approval can be turned down. Turn it off instead.',
  alreadyApproved: 'This PC is already approved.',
  waitingCannotTurnOff: 'Approve or turn down a waiting PC; it is not on yet.',
  alreadyOff: 'This PC is already turned off.',
  turnOnWithApprove: 'Turn a PC back on with approve.',
  nameTaken: 'Another PC has this name. Pick another.',
} as const;

/** What turning PCs on and off works with. */
export type MachineDeps = Pick<Deps, 'store' | 'clock' | 'fleet' | 'orders'>;

/** What an agent learns when it calls in with its token. */
export type AgentCheck = 'unknown' | 'waiting' | 'approved' | 'refused';

/** The fields of a bot that a new Windows user on an approved PC starts with: in the pool, idle, auto-join off. */
function poolBot(store: Store, machine: Machine, windowsUser: string): Bot {
  let id: string;
  do id = randomBytes(7).toString('hex');
  while (store.bots.has(id));
  return {
    id,
    accountId: null,
    serverId: null,
    state: 'idle',
    online: machine.connected,
    autoJoin: false,
    startRequested: false,
    startsAt: null,
    lastStateAt: null,
    uptime7d: null,
    crashes24h: 0,
    machine: machine.name,
    windowsUser,
    live: { spawn: null, playerCount: null, detail: null, rawDetail: null },
    players: {},
    game: {},
  };
}

export function botsOfMachine(store: Store, machine: Machine): Bot[] {
  return [...store.bots.values()].filter((bot) => bot.machine === machine.name);
}

/**
 * A new PC as its agent registers it: it waits for an operator, and answers the agent's token, which is kept as a
 * hash only. Names are made unique, since bots know their PC by name.
 */
export function registerMachine(store: Store, name: string, windowsUsers: readonly string[], now: Millis): { machine: Machine; token: string } {
  let unique = name;
  for (let n = 2; store.pcs.byName(unique); n += 1) unique = `${name}-${n}`;
  const token = newToken(AGENT_TOKEN_PREFIX);
  const machine: Machine = {
    id: store.newId('pc'),
    name: unique,
    status: 'waiting',
    tokenHash: hashToken(token),
    createdAt: now,
    lastSeen: null,
    connected: false,
    windowsUsers: [...new Set(windowsUsers)],
    metrics: null,
  };
  store.transaction(() => store.pcs.save(machine));
  return { machine, token };
}

/**
 * An agent calling in: an unknown token learns nothing, a turned-off PC is refused, a waiting one is told to keep
 * waiting. A turned-off PC that an operator turns back on takes its old token again (by design: the agent on it
 * keeps running with the token it has).
 */
export function agentCheck(store: Store, token: string, now: Millis): AgentCheck {
  const machine = store.pcs.byTokenHash(hashToken(token));
  if (!machine) return 'unknown';
  if (machine.status === 'disabled') return 'refused';
  machine.lastSeen = now;
  if (machine.status === 'approved') machine.connected = true;
  store.transaction(() => store.pcs.save(machine));
  return machine.status;
}

function setBotsOnline(deps: MachineDeps, machine: Machine, online: boolean): void {
  for (const bot of botsOfMachine(deps.store, machine)) {
    if (!online) deps.orders.cancel(bot.id);
    deps.fleet.change(bot, { online });
  }
}

/**
 * Approves a waiting PC (each of its Windows users becomes a bot in the pool) or turns a turned-off one back on (its
 * agent connects again with its old token and its bots come back online).
 */
export function approveMachine(deps: MachineDeps, machine: Machine, by: string): 'approved' | 'turned on' {
  const { store, clock } = deps;
  if (machine.status === 'approved') throw conflict(PC_TEXTS.alreadyApproved);
  const wasWaiting = machine.status === 'waiting';
  store.transaction(() => {
    machine.status = 'approved';
    // A waiting agent keeps calling in, so it is connected as soon as it learns of the approval.
    machine.connected = true;
    machine.lastSeen = clock.now();
    if (wasWaiting) {
      for (const windowsUser of machine.windowsUsers) {
        const bot = poolBot(store, machine, windowsUser);
        store.saveBot(bot);
        store.addActivity(null, { botId: bot.id, at: clock.now(), kind: 'agent', detail: `Added as ${windowsUser} on ${machine.name}.`, by });
      }
    } else {
      setBotsOnline(deps, machine, true);
    }
    store.pcs.save(machine);
  });
  return wasWaiting ? 'approved' : 'turned on';
}

/** Turns a waiting PC down: it is removed, and its token stops working with it. */
export function rejectMachine(store: Store, machine: Machine): void {
  if (machine.status !== 'waiting') throw conflict(PC_TEXTS.notWaiting);
  store.transaction(() => store.pcs.remove(machine.id));
}

/** Turns an approved PC off: its agents are disconnected, its bots go offline, and its token stops working. */
export function turnMachineOff(deps: MachineDeps, machine: Machine): void {
  if (machine.status === 'waiting') throw conflict(PC_TEXTS.waitingCannotTurnOff);
  if (machine.status === 'disabled') throw conflict(PC_TEXTS.alreadyOff);
  deps.store.transaction(() => {
    machine.status = 'disabled';
    machine.connected = false;
    machine.metrics = null;
    setBotsOnline(deps, machine, false);
    deps.store.pcs.save(machine);
  });
}

/** Renames a PC; its bots follow, since they know their PC by name. */
export function renameMachine(store: Store, machine: Machine, name: string): void {
  if (name === machine.name) return;
  const other = store.pcs.byName(name);
  if (other && other.id !== machine.id) throw conflict(PC_TEXTS.nameTaken);
  store.transaction(() => {
    for (const bot of botsOfMachine(store, machine)) {
      bot.machine = name;
      store.saveBot(bot);
    }
    machine.name = name;
    store.pcs.save(machine);
  });
}
