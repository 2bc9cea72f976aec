import { iso, isoOrNull } from '../clock.ts';
import type { Bot, Store } from '../store.ts';
import type { Machine } from '../store/pcs.ts';

/** The PCs as the operators' list shows them, with each one's bots and launch queue worked out in one walk. */
export function machineViews(store: Store, machines: readonly Machine[]) {
  const botsByName = new Map<string, Bot[]>();
  for (const bot of store.bots.values()) {
    const list = botsByName.get(bot.machine);
    if (list) list.push(bot);
    else botsByName.set(bot.machine, [bot]);
  }
  return machines.map((machine) => {
    const bots = machine.status === 'waiting' ? [] : (botsByName.get(machine.name) ?? []);
    return {
      id: machine.id,
      name: machine.name,
      status: machine.status,
      // The fleet's PCs report per bot; a PC without bots has only its own flag.
      connected: machine.status === 'approved' && (bots.length > 0 ? bots.some((bot) => bot.online) : machine.connected),
      createdAt: iso(machine.createdAt),
      lastSeen: isoOrNull(machine.lastSeen),
      bots: bots.length,
      queue: {
        launching: bots.filter((bot) => bot.state === 'launching').map((bot) => bot.id),
        waiting: bots.filter((bot) => bot.state === 'queued').map((bot) => bot.id),
      },
      metrics: machine.metrics === null ? null : { ...machine.metrics },
    };
  });
}
