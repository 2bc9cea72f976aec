/** An entry of a loot pool as far as the draw cares: its relative chance. */
export interface Weighted {
  readonly weight: number;
}

/**
 * Picks `picks` entries at random, each with a chance in proportion to its weight among those not yet picked, and
 * each at most once; a pool with no more entries than picks gives all of them. `random` answers a number in [0, 1).
 */
export function drawEntries<T extends Weighted>(entries: readonly T[], picks: number, random: () => number): T[] {
  if (entries.length <= picks) return [...entries];
  const left = [...entries];
  const drawn: T[] = [];
  while (drawn.length < picks) {
    const total = left.reduce((sum, entry) => sum + entry.weight, 0);
    let at = random() * total;
    let index = left.findIndex((entry) => (at -= entry.weight) < 0);
    // Rounding can leave `at` a hair above the last weight.
    if (index < 0) index = left.length - 1;
    drawn.push(...left.splice(index, 1));
  }
  return drawn;
}
