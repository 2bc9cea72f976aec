import { hashToken, newToken } from '../auth/tokens.ts';
import type { Millis, Store } from '../store.ts';
import type { Machine } from '../store/pcs.ts';
import { AGENT_TOKEN_PREFIX } from './machines.ts';

const MINUTE = 60_000;

/** The demo's PCs waiting for approval: one that keeps trying, one that never called again after registering. */
export const DEMO_WAITING_PCS = [
  { name: 'PC-HOTEL', windowsUsers: ['bot01', 'bot02'], registeredAgo: 12 * MINUTE, lastTriedAgo: MINUTE },
  { name: 'PC-INDIA', windowsUsers: ['bot01'], registeredAgo: 3 * 60 * MINUTE, lastTriedAgo: null },
] as const;

function machine(store: Store, fields: Omit<Machine, 'id' | 'tokenHash'>): Machine {
  // The demo agents' tokens are not printed anywhere: only their hashes exist, as for any PC.
  return { id: store.newId('pc'), tokenHash: hashToken(newToken(AGENT_TOKEN_PREFIX)), ...fields };
}

/**
 * The PCs behind the demo bots, approved, with a load sample for the connected ones, and two PCs waiting for
 * approval. A PC counts as connected while one of its bots is online.
 */
export function seedMachines(store: Store, now: Millis): void {
  const byName = new Map<string, { users: string[]; online: boolean }>();
  for (const bot of store.bots.values()) {
    const entry = byName.get(bot.machine) ?? { users: [], online: false };
    entry.users.push(bot.windowsUser);
    entry.online ||= bot.online;
    byName.set(bot.machine, entry);
  }
  store.transaction(() => {
    let n = 0;
    for (const [name, { users, online }] of byName) {
      n += 1;
      store.pcs.save(machine(store, {
        name,
        status: 'approved',
        createdAt: now - (40 - (n % 30)) * 24 * 60 * MINUTE,
        lastSeen: online ? now - 5_000 : now - 2 * 60 * MINUTE,
        connected: online,
        windowsUsers: users,
        metrics: online ? { at: now, cpuPct: 20 + ((n * 17) % 60), freeRamMB: 2048 + ((n * 1301) % 12288) } : null,
      }));
    }
    for (const waiting of DEMO_WAITING_PCS) {
      store.pcs.save(machine(store, {
        name: waiting.name,
        status: 'waiting',
        createdAt: now - waiting.registeredAgo,
        lastSeen: waiting.lastTriedAgo === null ? null : now - waiting.lastTriedAgo,
        connected: false,
        windowsUsers: [...waiting.windowsUsers],
        metrics: null,
      }));
    }
  });
}
