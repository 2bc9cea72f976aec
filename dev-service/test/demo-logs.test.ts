import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CRATES } from '../src/community/community-simulator.ts';
import { demoLogEntries } from '../src/demo/demo-logs.ts';
import { demoPlayers } from '../src/demo/demo-players.ts';
import type { Bot } from '../src/store.ts';

const NOW = Date.parse('2025-03-01T12:00:00Z');

function dropsOn(servers: { id: string; name: string; map: string | null }[]) {
  const players = demoPlayers(50, servers.map((server) => server.id));
  // Bot entries read only a bot's id and server.
  const bots = [{ id: 'b1', serverId: 's1' } as Bot];
  return [...demoLogEntries('acc', 3000, NOW, players, bots, servers)].filter((entry) => entry.type === 'osd');
}

describe('demo history', () => {
  test('supply drops use the crate codes and the Extinction servers the simulator uses', () => {
    const drops = dropsOn([{ id: 's1', name: 'Island', map: 'TheIsland' }, { id: 's2', name: 'Ext', map: 'Extinction_P' }]);
    assert.ok(drops.length > 100, `${drops.length} drops`);
    assert.deepEqual([...new Set(drops.map((drop) => drop.serverId))], ['s2']);
    const codes = new Set(drops.map((drop) => (drop.data as { rarity: string }).rarity));
    assert.deepEqual([...codes].filter((code) => !(CRATES as readonly string[]).includes(code)), []);
  });

  test('an account without an Extinction server has no supply drops', () => {
    assert.equal(dropsOn([{ id: 's1', name: 'Island', map: 'TheIsland' }]).length, 0);
  });
});
