import { countPhrase } from './count-phrase.ts';

/** The most entries an event picks from its pool. */
export const maxRolls = 20;

/** What the chooser needs of a loot pool. */
export interface PoolChoice {
  readonly id: string;
  readonly name: string;
  readonly entries: readonly unknown[];
}

export const entriesPhrase = (count: number) => countPhrase(count, 'entry', 'entries');

/** The hint under the loot pool chooser: the first rule that applies. */
export function lootPoolHint(pools: readonly PoolChoice[], poolId: string | null, picks: number): string {
  if (pools.length === 0) return 'Make a loot pool first, on the Loot pools page.';
  const pool = poolId === null ? undefined : pools.find((each) => each.id === poolId);
  if (!pool) return 'Nothing is given until a pool is picked.';
  if (pool.entries.length < picks) return `The pool only has ${entriesPhrase(pool.entries.length)}, so it gives all of them.`;
  return "Each entry is picked at most once; a package's items all come together.";
}
