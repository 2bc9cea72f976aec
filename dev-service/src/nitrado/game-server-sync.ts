import type { Server, Store } from '../store.ts';
import type { NitradoGameServer } from './nitrado-stand-in.ts';

export interface SyncCounts {
  readonly added: number;
  readonly updated: number;
}

/**
 * Brings the account's servers in line with what a Nitrado token holds: new game servers are added, changed names,
 * maps and states are written, and servers that the token held at its last read but no longer does are marked
 * "missing" (never removed: bots and records may still point at them). Runs inside the caller's transaction.
 */
export function applyGameServers(
  store: Store,
  accountId: string,
  servers: readonly NitradoGameServer[],
  previousIds: readonly number[],
): SyncCounts {
  const byServiceId = new Map<number, Server>();
  for (const server of store.serversOf(accountId)) {
    if (server.nitradoServiceId !== null) byServiceId.set(server.nitradoServiceId, server);
  }
  let added = 0;
  let updated = 0;
  for (const game of servers) {
    const known = byServiceId.get(game.serviceId);
    if (!known) {
      store.saveServer({
        id: store.newId('srv'),
        accountId,
        name: game.name,
        map: game.map,
        nitradoServiceId: game.serviceId,
        nitradoStatus: game.status,
      });
      added += 1;
      continue;
    }
    const map = game.map ?? known.map;
    if (known.name !== game.name || known.map !== map || known.nitradoStatus !== game.status) {
      store.saveServer({ ...known, name: game.name, map, nitradoStatus: game.status });
      updated += 1;
    }
  }
  const held = new Set(servers.map((game) => game.serviceId));
  for (const serviceId of previousIds) {
    const known = byServiceId.get(serviceId);
    if (!known || held.has(serviceId) || known.nitradoStatus === 'missing') continue;
    store.saveServer({ ...known, nitradoStatus: 'missing' });
    updated += 1;
  }
  return { added, updated };
}
