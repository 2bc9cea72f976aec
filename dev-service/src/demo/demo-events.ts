import type { Millis, Store } from '../store.ts';

const HOUR = 3_600_000;

/** Ids of the demo event records, for tests. */
export const DEMO_EVENTS = {
  pools: { metal: 'pool_demo01', flak: 'pool_demo02', empty: 'pool_demo03' },
  hunts: { island: 'hunt_demo01', scorched: 'hunt_demo02' },
  giveaways: { weekly: 'give_demo01' },
  /** The stored hunt webhook; only users who may edit events are given it. */
  webhookUrl: 'https://discord.com/api/webhooks/112233445566778899/demo-hunt-token_x1',
} as const;

const core = '/Game/PrimalEarth/CoreBlueprints';
const item = (path: string, qty: number, quality = 0) => ({ blueprint: path, qty, quality, bp: false, stack: null });
const ingot = `${core}/Resources/PrimalItemResource_MetalIngot.PrimalItemResource_MetalIngot`;
const polymer = `${core}/Resources/PrimalItemResource_Polymer.PrimalItemResource_Polymer`;
const element = `${core}/Resources/PrimalItemResource_Element.PrimalItemResource_Element`;
const flak = (piece: string) => `${core}/Items/Armor/Metal/PrimalItemArmor_Metal${piece}.PrimalItemArmor_Metal${piece}`;

/** Loot pools, hunts, giveaways and a few of their runs for the main demo account. */
export function seedEvents(store: Store, accountId: string, servers: { island: string; scorched: string }, now: Millis): void {
  const pool = (id: string, fields: Record<string, unknown>) => store.eventRecords.pool.set(id, { id, accountId, fields });
  pool(DEMO_EVENTS.pools.metal, {
    name: 'Metal and polymer',
    entries: [
      { name: 'Metal Ingot', weight: 50, items: [item(ingot, 200)] },
      { name: 'Polymer', weight: 30, items: [item(polymer, 100)] },
      { name: 'Element', weight: 5, items: [item(element, 10)] },
    ],
  });
  pool(DEMO_EVENTS.pools.flak, {
    name: 'Flak set',
    entries: [{ name: 'Flak set', weight: 1, items: ['Helmet', 'Shirt', 'Gloves', 'Pants', 'Boots'].map((piece) => item(flak(piece), 1, 120)) }],
  });
  pool(DEMO_EVENTS.pools.empty, { name: 'Not filled yet', entries: [] });

  const hunt = (id: string, fields: Record<string, unknown>) => store.eventRecords.hunt.set(id, { id, accountId, fields });
  hunt(DEMO_EVENTS.hunts.island, {
    serverId: servers.island, name: 'Island treasure', enabled: true, kind: 'box', poolId: DEMO_EVENTS.pools.metal, rolls: 2,
    dinoLevel: 150, schedule: 'interval', everyHours: 6, dailyAt: 1200,
    areas: [{ name: 'Redwoods', lat: 60, lon: 40, radius: 4 }, { name: 'Volcano foot', lat: 42, lon: 55, radius: 3 }],
    hintRadius: 3, webhookUrl: DEMO_EVENTS.webhookUrl,
    nextRunAt: new Date(now + 2 * HOUR).toISOString(), lastRunAt: new Date(now - 4 * HOUR).toISOString(),
  });
  hunt(DEMO_EVENTS.hunts.scorched, {
    serverId: servers.scorched, name: 'Desert dig', enabled: false, kind: 'purlovia', poolId: DEMO_EVENTS.pools.flak, rolls: 1,
    dinoLevel: 150, schedule: 'daily', everyHours: 6, dailyAt: 1200, areas: [{ name: 'Dunes', lat: 30, lon: 70, radius: 5 }],
    hintRadius: 2, webhookUrl: null,
  });

  store.eventRecords.giveaway.set(DEMO_EVENTS.giveaways.weekly, {
    id: DEMO_EVENTS.giveaways.weekly, accountId,
    fields: {
      name: 'Daily flak draw', enabled: true, poolId: DEMO_EVENTS.pools.flak, rolls: 1, serverIds: null,
      schedule: 'interval', everyHours: 24, dailyAt: 1200, openMinutes: 10, webhookUrl: DEMO_EVENTS.webhookUrl,
      nextRunAt: new Date(now + 20 * HOUR).toISOString(), lastRunAt: new Date(now - 4 * HOUR).toISOString(),
    },
  });

  const runs = store.eventRunsOf(accountId);
  // Newest first.
  runs.push(
    { id: 'run_demo04', accountId, kind: 'giveaway', refId: DEMO_EVENTS.giveaways.weekly, createdAt: now - 4 * HOUR,
      fields: { status: 'done', entries: 7, winner: { name: 'Ragnar', serverId: servers.island }, loot: 'Flak set' } },
    { id: 'run_demo03', accountId, kind: 'hunt', refId: DEMO_EVENTS.hunts.island, createdAt: now - 4 * HOUR,
      fields: { status: 'done', lat: 61.2, lon: 38.7, hintLat: 59.9, hintLon: 40.3, loot: '200 Metal Ingot, 100 Polymer', detail: 'Found by Ragnar after 14 minutes.' } },
    { id: 'run_demo02', accountId, kind: 'hunt', refId: DEMO_EVENTS.hunts.island, createdAt: now - 10 * HOUR,
      fields: { status: 'failed', lat: null, lon: null, detail: "Couldn't find open ground in 6 tries.", rawDetail: 'HuntPlacement: no valid location after 6 attempts (area Redwoods)' } },
    { id: 'run_demo01', accountId, kind: 'giveaway', refId: DEMO_EVENTS.giveaways.weekly, createdAt: now - 28 * HOUR,
      fields: { status: 'done', entries: 0, detail: 'Nobody entered.' } },
  );
}
