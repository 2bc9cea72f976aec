import { bench, describe } from 'vitest';
import { instancesFromSnapshot, mergeDelta } from './live-merge.ts';
import type { InstanceMap } from './live-types.ts';

// Merge cost per "delta" message: it should follow the number of touched instances, not the size of the map.

const states = ['running', 'joining', 'spawning', 'crashed', 'stopping', 'queued'];

function fleet(size: number): InstanceMap {
  const instances = Array.from({ length: size }, (_, i) => ({
    id: `bot-${i.toString(36).padStart(6, '0')}`,
    online: true,
    state: 'running',
    sections: {
      instance: { spawn: 'alive', playerCount: i % 70, detail: 'Playing', rawDetail: 'In game' },
      players: { count: i % 70 },
      game: { day: 1 },
    },
  }));
  const servers = Array.from({ length: 50 }, (_, s) => ({
    id: `server-${s}`,
    instances: instances.filter((_, i) => i % 50 === s),
  }));
  const map = instancesFromSnapshot({ servers, unassigned: [] });
  if (!map) throw new Error('fixture snapshot unreadable');
  return map;
}

/** Deltas that each touch `touched` instances spread over the map, as the service sends them. */
function deltas(size: number, touched: number, count = 64): Record<string, unknown>[] {
  return Array.from({ length: count }, (_, d) => {
    const changes: Record<string, unknown> = {};
    for (let t = 0; t < touched; t++) {
      const i = (d * 7919 + t * Math.floor(size / touched)) % size;
      changes[`bot-${i.toString(36).padStart(6, '0')}`] = {
        online: true,
        sections: { instance: { state: states[(d + t) % states.length], playerCount: (d + t) % 70 } },
      };
    }
    return changes;
  });
}

function mergeRunner(size: number, touched: number): () => void {
  let map = fleet(size);
  const messages = deltas(size, touched);
  let next = 0;
  return () => {
    map = mergeDelta(map, messages[next++ % messages.length]);
  };
}

describe('delta merge', () => {
  bench('5,000 instances, 100 touched', mergeRunner(5_000, 100));
  bench('50,000 instances, 100 touched', mergeRunner(50_000, 100));
  bench('5,000 instances, 10 touched', mergeRunner(5_000, 10));
  bench('5,000 instances, 1,000 touched', mergeRunner(5_000, 1_000));

  // For comparison: what copying the whole map on every delta would cost.
  const plain = new Map(fleet(5_000));
  bench('copy of a 5,000-entry Map (not used)', () => {
    new Map(plain);
  });
});
