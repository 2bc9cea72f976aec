import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { gameCatalog } from '../game-catalog.ts';
import { badRequest } from '../http/errors.ts';
import { bool, checkBody, integer, listOf, nullable, numberIn, objectOf, oneOf, text, type Check } from '../http/validate.ts';

/** The most entries an event picks from its pool. */
export const MAX_ROLLS = 20;

export const EVENT_BODY_TEXTS = {
  blankName: 'Give it a name.',
  emptyEntry: (name: string) => `The entry ${name} has no items. Add at least one item to it.`,
  unknownItem: (name: string) => `${name} isn't an item in the game catalog.`,
  notAWebhook: "That isn't a Discord webhook URL (Channel settings → Integrations → Webhooks).",
  noServers: 'Pick at least one server.',
} as const;

const item: Check<string> = (value, name) => {
  const blueprint = text({ min: 1, max: 300 })(value, name);
  if (!gameCatalog().items.has(blueprint)) {
    throw badRequest(EVENT_BODY_TEXTS.unknownItem(blueprint.slice(blueprint.lastIndexOf('/') + 1).split('.')[0] ?? blueprint));
  }
  return blueprint;
};

const kitItem = objectOf({
  blueprint: item,
  qty: integer(1, 1_000_000),
  quality: numberIn(0, 1000),
  bp: bool,
  // Pools have no stack size; it stays null whatever is sent.
  stack: (() => null) as Check<null>,
});

const name: Check<string> = (value, field) => {
  const trimmed = text({ trim: true, max: 64 })(value, field);
  if (trimmed === '') throw badRequest(EVENT_BODY_TEXTS.blankName);
  return trimmed;
};

const entryObject = objectOf({ name: text({ trim: true, max: 64 }), weight: integer(1, 1000), items: listOf(kitItem, 100) });
const lootEntry = (value: unknown, field: string) => {
  const entry = entryObject(value, field);
  if (entry.items.length === 0) throw badRequest(EVENT_BODY_TEXTS.emptyEntry(entry.name === '' ? field : entry.name));
  return entry;
};

/** A loot pool body: exactly its name (trimmed, not blank) and its entries, each with at least one item. */
export function checkPool(body: unknown) {
  return checkBody(body, { name, entries: listOf(lootEntry, 200) });
}
export type PoolBody = ReturnType<typeof checkPool>;

const webhook: Check<string | null> = (value, field) => {
  if (value === null || value === undefined) return null;
  const trimmed = text({ trim: true, max: 300 })(value, field);
  if (trimmed === '') return null;
  if (!parseDiscordWebhook(trimmed)) throw badRequest(EVENT_BODY_TEXTS.notAWebhook);
  return trimmed;
};

const scheduleShape = {
  schedule: oneOf(['interval', 'daily'] as const),
  everyHours: integer(1, 168),
  dailyAt: integer(0, 1439),
};

const huntArea = objectOf({
  name: text({ trim: true, max: 40 }),
  lat: numberIn(-100, 200),
  lon: numberIn(-100, 200),
  radius: numberIn(0.2, 20),
});

/**
 * A hunt body: only the fields a user may set. The run times are the service's; anything else sent is dropped.
 * Whether the server and pool are the account's is the route's check.
 */
export function checkHunt(body: unknown) {
  return checkBody(body, {
    serverId: text({ min: 1, max: 64 }),
    name,
    enabled: bool,
    kind: oneOf(['box', 'purlovia'] as const),
    poolId: nullable(text({ min: 1, max: 64 })),
    rolls: integer(1, MAX_ROLLS),
    dinoLevel: integer(1, 500),
    ...scheduleShape,
    areas: listOf(huntArea, 50),
    hintRadius: numberIn(0, 20),
    webhookUrl: webhook,
  });
}
export type HuntBody = ReturnType<typeof checkHunt>;

/** A giveaway body: only the fields a user may set; an empty server list is refused. */
export function checkGiveaway(body: unknown) {
  const giveaway = checkBody(body, {
    name,
    enabled: bool,
    poolId: nullable(text({ min: 1, max: 64 })),
    rolls: integer(1, MAX_ROLLS),
    serverIds: nullable(listOf(text({ min: 1, max: 64 }), 500)),
    ...scheduleShape,
    openMinutes: integer(1, 120),
    webhookUrl: webhook,
  });
  if (giveaway.serverIds !== null && giveaway.serverIds.length === 0) throw badRequest(EVENT_BODY_TEXTS.noServers);
  return { ...giveaway, serverIds: giveaway.serverIds === null ? null : [...new Set(giveaway.serverIds)] };
}
export type GiveawayBody = ReturnType<typeof checkGiveaway>;
