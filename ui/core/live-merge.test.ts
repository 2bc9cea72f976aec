import { describe, expect, it } from 'vitest';
import { instancesFromSnapshot, mergeDelta } from './live-merge.ts';
import type { InstanceMap, InstanceView } from './live-types.ts';
import { PersistentMap } from './persistent-map.ts';

const a1: InstanceView = {
  instanceId: 'a1',
  serverId: 's1',
  online: true,
  sections: {
    instance: { state: 'running', spawn: 'alive', playerCount: 4, detail: 'On Island' },
    players: { list: ['x'], count: 1 },
    game: { map: 'TheIsland' },
    extra: { kept: true },
  },
};

function mapOf(...views: InstanceView[]): InstanceMap {
  return PersistentMap.of(views.map((view) => [view.instanceId, view] as const));
}

interface DeltaCase {
  name: string;
  delta: unknown;
  id: string;
  expected: InstanceView;
}

const deltaCases: DeltaCase[] = [
  {
    name: 'a new id starts unassigned and offline',
    delta: { n1: { sections: { instance: { state: 'queued' } } } },
    id: 'n1',
    expected: { instanceId: 'n1', serverId: null, online: false, sections: { instance: { state: 'queued' } } },
  },
  {
    name: 'a new id takes the fields the delta sets',
    delta: { n1: { serverId: 's2', online: true } },
    id: 'n1',
    expected: { instanceId: 'n1', serverId: 's2', online: true, sections: { instance: {} } },
  },
  {
    name: 'serverId null moves the instance to unassigned',
    delta: { a1: { serverId: null } },
    id: 'a1',
    expected: { ...a1, serverId: null },
  },
  {
    name: 'a delta without serverId keeps the server',
    delta: { a1: { online: false } },
    id: 'a1',
    expected: { ...a1, online: false },
  },
  {
    name: 'instance fields overlay field by field',
    delta: { a1: { sections: { instance: { state: 'crashed', detail: 'Game closed' } } } },
    id: 'a1',
    expected: {
      ...a1,
      sections: { ...a1.sections, instance: { state: 'crashed', spawn: 'alive', playerCount: 4, detail: 'Game closed' } },
    },
  },
  {
    name: 'players and game overlay, other sections stay',
    delta: { a1: { sections: { players: { count: 2 }, game: { day: 12 } } } },
    id: 'a1',
    expected: {
      ...a1,
      sections: { ...a1.sections, players: { list: ['x'], count: 2 }, game: { map: 'TheIsland', day: 12 } },
    },
  },
  {
    name: 'an empty partial changes nothing',
    delta: { a1: {} },
    id: 'a1',
    expected: a1,
  },
  {
    name: 'fields of the wrong kind are ignored',
    delta: { a1: { serverId: 7, online: 'yes', sections: { instance: 'x', players: null } } },
    id: 'a1',
    expected: a1,
  },
];

describe('mergeDelta', () => {
  it.each(deltaCases)('$name', ({ delta, id, expected }) => {
    const before = mapOf(a1);
    const after = mergeDelta(before, delta);
    expect(after.get(id)).toEqual(expected);
    // The map it started from is left as it was.
    expect(before.get('a1')).toBe(a1);
    expect(before.size).toBe(1);
  });

  it('never removes an instance and keeps untouched views as they were', () => {
    const b2: InstanceView = { ...a1, instanceId: 'b2' };
    const after = mergeDelta(mapOf(a1, b2), { a1: { online: false } });
    expect(after.size).toBe(2);
    expect(after.get('b2')).toBe(b2);
    expect(after.get('a1')).not.toBe(a1);
  });

  it.each([null, 'delta', [1, 2], { a1: null }])('a message without usable entries (%j) gives back the same map', (changes) => {
    const before = mapOf(a1);
    expect(mergeDelta(before, changes)).toBe(before);
  });
});

describe('instancesFromSnapshot', () => {
  it('builds views for assigned and unassigned instances, taking the state into the instance section', () => {
    const map = instancesFromSnapshot({
      servers: [
        {
          id: 's1',
          instances: [
            { id: 'a1', online: true, state: 'running', sections: { instance: { spawn: 'alive' }, players: { count: 1 } } },
            { id: 'a2', online: true, state: 'running', sections: { instance: { state: 'joining' } } },
          ],
        },
      ],
      unassigned: [{ id: 'u1', online: false, state: 'idle', sections: {} }],
    });
    expect(map?.size).toBe(3);
    expect(map?.get('a1')).toEqual({
      instanceId: 'a1',
      serverId: 's1',
      online: true,
      sections: { instance: { spawn: 'alive', state: 'running' }, players: { count: 1 } },
    });
    expect(map?.get('a2')?.sections.instance.state).toBe('joining');
    expect(map?.get('u1')).toEqual({ instanceId: 'u1', serverId: null, online: false, sections: { instance: { state: 'idle' } } });
  });

  it.each([null, 'x', {}, { servers: 'x' }])('an unreadable answer (%j) gives no map', (answer) => {
    expect(instancesFromSnapshot(answer)).toBeNull();
  });
});

describe('PersistentMap', () => {
  it('agrees with a Map over many changes, hash collisions included, and never changes an earlier version', () => {
    // "id43zx"/"idbpad" and "id43zy"/"idbpae" share their 32-bit hashes.
    const keys = ['id43zx', 'idbpad', 'id43zy', 'idbpae', ...Array.from({ length: 3000 }, (_, i) => `k${i}`)];
    let seed = 7;
    const random = () => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed / 2 ** 32;
    };
    const reference = new Map<string, number>(keys.slice(0, 4).map((key, i) => [key, i]));
    let map = PersistentMap.of(reference);
    const versions: [PersistentMap<number>, Map<string, number>][] = [];
    for (let round = 0; round < 40; round++) {
      const builder = map.edit();
      for (let i = 0; i < 200; i++) {
        const key = keys[Math.floor(random() * keys.length)] as string;
        const value = Math.floor(random() * 1000);
        builder.set(key, value);
        reference.set(key, value);
      }
      map = builder.build();
      versions.push([map, new Map(reference)]);
    }
    for (const [version, expected] of versions) {
      expect(version.size).toBe(expected.size);
      expect(new Map(version)).toEqual(expected);
      for (const key of ['id43zx', 'idbpad', 'k5', 'missing']) expect(version.get(key)).toBe(expected.get(key));
    }
  });

  it('a builder cannot change a map it already built', () => {
    const builder = PersistentMap.empty<number>().edit().set('a', 1);
    const built = builder.build();
    expect(() => builder.set('b', 2)).toThrow();
    expect(built.has('b')).toBe(false);
  });
});
