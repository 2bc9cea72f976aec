import type { Store } from '../store.ts';

const core = '/Game/PrimalEarth/CoreBlueprints';
const flak = (piece: string) => `${core}/Items/Armor/Metal/PrimalItemArmor_Metal${piece}.PrimalItemArmor_Metal${piece}`;
const resource = (name: string) => `${core}/Resources/PrimalItemResource_${name}.PrimalItemResource_${name}`;
const weapon = (name: string) => `${core}/Weapons/PrimalItem_${name}.PrimalItem_${name}`;
const consumable = (name: string) => `${core}/Items/Consumables/PrimalItemConsumable_${name}.PrimalItemConsumable_${name}`;
const dinoPath = (folder: string, name: string) => `/Game/PrimalEarth/Dinos/${folder}/${name}_Character_BP.${name}_Character_BP`;

const item = (blueprint: string, qty = 1, quality = 0, stack: number | null = null, bp = false) => ({ blueprint, qty, quality, bp, stack });
const dino = (blueprint: string, level: number, extra: { count?: number; pair?: boolean; colors?: number[]; tamed?: number[] } = {}) => {
  // The wild points spread over health, stamina, weight and melee, so the level reads as given.
  const points = level - 1;
  const share = Math.floor(points / 4);
  const wild = [share + (points - share * 4), share, 0, 0, share, share, 0, 0];
  return {
    blueprint,
    count: extra.count ?? 1,
    pair: extra.pair ?? false,
    wild,
    tamed: extra.tamed ?? [0, 0, 0, 0, 0, 0, 0, 0],
    colors: extra.colors ?? [0, 0, 0, 0, 0, 0],
  };
};

const noRules = {
  cost: 0, freeUses: 0, cooldownSec: 0, perPlayer: null, perTribe: null, stock: null, from: null, until: null, schedule: null,
  minPlayHours: null, maxPlayHours: null, hidden: false, category: null, description: null,
};

/** Ids of the demo kits and places, for tests. */
export const DEMO_REWARDS = {
  kits: { starter: 'kit_demo01', pvp: 'kit_demo02', rex: 'kit_demo03', island: 'kit_demo04' },
  places: { obelisk: 'place_demo01', lava: 'place_demo02' },
  webhookUrl: 'https://discord.com/api/webhooks/556677889900112233/demo-leaderboard_t0k',
} as const;

/** The built-in chat commands and their first settings, in the order the screen lists them. */
export const CHAT_COMMANDS: readonly { name: string; enabled: boolean; cooldownSec: number; cost: number; anyTamed?: boolean }[] = [
  { name: 'suicide', enabled: true, cooldownSec: 600, cost: 0 },
  { name: 'cryopod', enabled: true, cooldownSec: 3600, cost: 50 },
  { name: 'mindwipe', enabled: false, cooldownSec: 86_400, cost: 500 },
  { name: 'color', enabled: true, cooldownSec: 300, cost: 25 },
  { name: 'imprint', enabled: true, cooldownSec: 1800, cost: 100, anyTamed: false },
];

/** A set-up economy, a dozen kits mixing items and dinos, every chat command, teleport places on two maps. */
export function seedRewards(store: Store, accountId: string, servers: { island: string; scorched: string; ragnarok: string }): void {
  const { rewards } = store;
  rewards.saveEconomy(accountId, {
    settings: {
      enabled: true,
      currency: 'Gems',
      timezone: 'Europe/Berlin',
      playtime: { enabled: true, points: 10, everyMin: 15, dailyCap: 500, serverMultipliers: { [servers.scorched]: 2 } },
      firstJoin: { enabled: true, points: 250 },
      streak: { enabled: true, ladder: [10, 20, 30, 50, 100] },
      commands: { points: true, playtime: true, top: true },
      pay: { enabled: true, min: 10, dailyLimit: 5000, taxPct: 5 },
      leaderboard: { enabled: true, frequency: 'weekly', weekday: 0, hour: 18, size: 10, board: 'both', webhookUrl: DEMO_REWARDS.webhookUrl },
    },
    stats: { players: 1284, points: 2_456_120, playtimeWeekSec: 3_600 * 4_210 },
  });

  const kit = (id: string | undefined, fields: Record<string, unknown>) => {
    const { rules, ...rest } = fields;
    rewards.addRecord('kit', accountId, {
      enabled: true, serverIds: null, dinoDelivery: 'unclaim', items: [], dinos: [], ...rest,
      rules: { ...noRules, ...(rules as Record<string, unknown> | undefined) },
    }, id);
  };
  kit(DEMO_REWARDS.kits.starter, {
    name: 'starter',
    items: [item(weapon('WeaponStoneHatchet')), item(consumable('CookedMeat'), 20), item(consumable('Berry_Stimberry'), 30)],
    rules: { maxPlayHours: 5, perPlayer: { limit: 1, period: 'ever' }, description: 'For new players in their first hours.' },
  });
  kit(DEMO_REWARDS.kits.pvp, {
    name: 'pvp',
    items: ['Helmet', 'Shirt', 'Gloves', 'Pants', 'Boots'].map((piece) => item(flak(piece), 1, 120)),
    rules: { cost: 500, freeUses: 1, cooldownSec: 86_400 },
  });
  kit(DEMO_REWARDS.kits.rex, {
    name: 'rex',
    dinos: [dino(dinoPath('Rex', 'Rex'), 150, { colors: [12, 0, 55, 0, 0, 3], tamed: [5, 0, 0, 0, 5, 10, 0, 0] })],
    rules: { cost: 5000, perPlayer: { limit: 1, period: 'week' }, stock: 100 },
  });
  kit(DEMO_REWARDS.kits.island, {
    name: 'island-builder',
    serverIds: [servers.island],
    items: [item(resource('MetalIngot'), 10_000, 0, 2_000), item(resource('Polymer'), 500), item(resource('Crystal'), 300)],
    rules: { cost: 1000, schedule: { days: [5, 6], startMin: 1_080, endMin: 1_320 } },
  });
  kit(undefined, { name: 'breeders', dinos: [dino(dinoPath('Para', 'Para'), 60, { pair: true })], rules: { cost: 800, minPlayHours: 20 } });
  kit(undefined, { name: 'flyer', dinos: [dino(dinoPath('Argentavis', 'Argent'), 120)], items: [item(`${core}/Items/Armor/Saddles/PrimalItemArmor_ArgentavisSaddle.PrimalItemArmor_ArgentavisSaddle`)], rules: { cost: 2500 } });
  kit(undefined, { name: 'miner', dinos: [dino(dinoPath('Ankylo', 'Ankylo'), 100)], items: [item(weapon('WeaponMetalPick'), 1, 50)], rules: { perTribe: { limit: 2, period: 'day' } } });
  kit(undefined, { name: 'sniper', items: [item(weapon('WeaponMachinedSniper'), 1, 200), item(`${core}/Weapons/PrimalItemAmmo_AdvancedSniperBullet.PrimalItemAmmo_AdvancedSniperBullet`, 100)], rules: { cost: 1500, cooldownSec: 43_200 } });
  kit(undefined, { name: 'medic', items: [item(consumable('HealSoup'), 10), item(consumable('Narcotic'), 20)], enabled: false });
  kit(undefined, { name: 'weekend', items: [item(resource('Sparkpowder'), 200)], dinos: [dino(dinoPath('Raptor', 'Raptor'), 80, { count: 2 })], serverIds: [servers.island, servers.scorched], rules: { from: '2026-01-02T16:00:00.000Z', until: '2026-01-04T22:00:00.000Z' } });
  kit(undefined, { name: 'secret', items: [item(flak('Helmet'), 1, 300, null, true)], rules: { hidden: true, stock: 10 } });
  kit(undefined, { name: 'tamer', dinos: [dino(dinoPath('Therizinosaurus', 'Therizino'), 140), dino(dinoPath('Ptero', 'Ptero'), 90)], dinoDelivery: 'cryo', rules: { cost: 4000, cooldownSec: 604_800 } });

  CHAT_COMMANDS.forEach((command, position) => {
    const { name, ...fields } = command;
    rewards.saveCommand(accountId, name, position, fields);
  });

  const place = (id: string | undefined, fields: Record<string, unknown>) =>
    rewards.addRecord('place', accountId, { delaySec: 5, cooldownSec: 600, cost: 0, enabled: true, ...fields }, id);
  place(DEMO_REWARDS.places.obelisk, { name: 'green', map: 'TheIsland', x: -12_345.6, y: 7_890.1, z: -345.2 });
  place(DEMO_REWARDS.places.lava, { name: 'volcano', map: 'TheIsland', x: 48_100, y: -22_400.5, z: 9_800, delaySec: 10, cooldownSec: 5_400, cost: 100 });
  place(undefined, { name: 'blue', map: 'ScorchedEarth_P', x: 1_200, y: 3_400, z: 500, delaySec: 0 });
  place(undefined, { name: 'oasis', map: 'ScorchedEarth_P', x: -80_000, y: 15_000, z: 2_300, cooldownSec: 3_661, enabled: false });
}
