import { describe, expect, it } from 'vitest';
import { PersistentMap } from './persistent-map.ts';

// A seeded generator so a failure repeats.
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0;
    return state / 2 ** 32;
  };
}

describe('PersistentMap.changedKeys', () => {
  it('names exactly the keys whose value changed or that were added, across random batches', () => {
    const next = random(7);
    let map = PersistentMap.empty<object>();
    for (let round = 0; round < 200; round++) {
      const previous = map;
      const expected = new Set<string>();
      const builder = map.edit();
      const changes = 1 + Math.floor(next() * (round < 20 ? 200 : 6));
      for (let i = 0; i < changes; i++) {
        const key = `bot-${Math.floor(next() * 3000)}`;
        if (next() < 0.15 && builder.get(key) !== undefined) {
          builder.set(key, builder.get(key)!); // same value: not a change
        } else {
          builder.set(key, { round, i });
          expected.add(key);
        }
      }
      map = builder.build();
      // A key set twice in one batch to objects may end on a value the old map held only if it was the same object,
      // which never happens here: every set above makes a new object.
      expect([...map.changedKeys(previous)].sort()).toEqual([...expected].sort());
      expect(map.changedKeys(map).size).toBe(0);
    }
  });

  it('reports keys present in only one of the two maps', () => {
    const a = PersistentMap.of([['x', 1], ['y', 2]]);
    const b = PersistentMap.of([['y', 2], ['z', 3]]);
    expect([...b.changedKeys(a)].sort()).toEqual(['x', 'z']);
    expect([...PersistentMap.empty<number>().changedKeys(a)].sort()).toEqual(['x', 'y']);
  });
});
