import type { EventsFeedAnswer, EventRecord } from '../../shared/event-kit/events-feed.ts';
import type { KitItem } from '../../shared/kit-item/kit-item.ts';

export interface LootEntry {
  name: string;
  /** 1 to 1,000: relative chance of being picked. */
  weight: number;
  items: KitItem[];
}

export interface LootPool {
  readonly id: string;
  readonly name: string;
  readonly entries: LootEntry[];
}

/** What the editor holds: the pool's name as typed and its entries. */
export interface PoolDraft {
  name: string;
  entries: LootEntry[];
}

export type PoolsFeed = EventsFeedAnswer<EventRecord & { poolId?: string | null }, EventRecord & { poolId?: string | null }, LootPool>;

export const lootPoolsPath = '/account/loot-pools';
export const weightLimits = { min: 1, max: 1000 } as const;

/** The body of a create or change: exactly the trimmed name and the entries. */
export function poolBody(draft: PoolDraft): { name: string; entries: LootEntry[] } {
  return { name: draft.name.trim(), entries: draft.entries };
}

/** Only the fields the editor works on; the rest of a listed pool is the feed's. */
export function draftOf(pool: Pick<LootPool, 'name' | 'entries'>): PoolDraft {
  return {
    name: pool.name,
    entries: pool.entries.map((entry) => ({ name: entry.name, weight: entry.weight, items: entry.items.map((item) => ({ ...item })) })),
  };
}

/** "25% each pick": the entry's weight as a share of all, rounded one by one. */
export function chanceText(weight: number, entries: readonly Pick<LootEntry, 'weight'>[]): string {
  const total = entries.reduce((sum, entry) => sum + entry.weight, 0);
  return `${total > 0 ? Math.round((weight / total) * 100) : 0}% each pick`;
}

/** The names of the hunts, then the giveaways, that give from this pool. */
export function usedBy(feed: PoolsFeed | undefined, poolId: string | null): string[] {
  if (!feed || poolId === null) return [];
  return [...feed.hunts, ...feed.giveaways].filter((event) => event.poolId === poolId).map((event) => event.name);
}

/** Saving needs a name and items in every entry. */
export function canSave(draft: PoolDraft): boolean {
  return draft.name.trim() !== '' && draft.entries.every((entry) => entry.items.length > 0);
}

export const poolTexts = {
  title: 'Loot pools',
  status: 'What scavenger hunts and giveaways hand out: entries picked at random, weighted, each one item or a whole package.',
  newPool: 'New pool',
  noEntries: 'No entries. Add single items, or a package like a full flak set that always comes together.',
  emptyPackage: 'Add at least one item to this package.',
  deleteExtra: ' What uses it will give nothing until you pick another.',
  newPackage: 'New package',
} as const;
