// An item row of a kit (also of a loot-pool entry): which item, how many, of what quality, and how the bot hands
// it over.

import { groupedNumber } from '../../core/number-format.ts';

export interface KitItem {
  /** The item's blueprint path (the catalog's identity of it). */
  blueprint: string;
  /** 1 to 1,000,000. */
  qty: number;
  /** 0 to 1,000, decimals allowed. */
  quality: number;
  /** The item's blueprint instead of the item. */
  bp: boolean;
  /** The most one give command hands over; null: all in one. */
  stack: number | null;
}

/** The most give commands one claim may send. */
export const maxClaimCommands = 200;

export const kitItemLimits = {
  qty: { min: 1, max: 1_000_000 },
  quality: { min: 0, max: 1000 },
  stack: { min: 1, max: 1_000_000 },
} as const;

export function newKitItem(blueprint: string): KitItem {
  return { blueprint, qty: 1, quality: 0, bp: false, stack: null };
}

/** The give commands one row sends: its quantity in stacks of `stack` (all at once without one). */
export function itemCommands(item: Pick<KitItem, 'qty' | 'stack'>): number {
  return Math.ceil(item.qty / (item.stack ?? item.qty));
}

export function claimCommands(items: readonly Pick<KitItem, 'qty' | 'stack'>[]): number {
  return items.reduce((sum, item) => sum + itemCommands(item), 0);
}

/** A count with its noun: "1 command", "2,000 commands". */
export function counted(count: number, singular: string, plural = `${singular}s`): string {
  return `${groupedNumber(count)} ${count === 1 ? singular : plural}`;
}
