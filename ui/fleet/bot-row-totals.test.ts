import { describe, expect, it } from 'vitest';
import type { InstanceMap } from '../core/live-types.ts';
import { PersistentMap } from '../core/persistent-map.ts';
import { rowTotals, type RowTotals } from './bot-row-totals.ts';
import { buildBotRows, earliestStartTime, groupCounts, playersOnServers, rowCountsDown, type BuiltRows } from './bot-rows.ts';
import { botRecord, instanceMap, liveView, serverRecord } from '../core/testing/fleet-fixtures.ts';

const noon = Date.parse('2025-03-03T12:00:00Z');
const states = ['running', 'crashed', 'queued', 'stopped', 'joining', 'idle', 'disconnected'];

/** A small deterministic random source, so a failing sequence can be replayed. */
function randomSource(seed: number): (below: number) => number {
  let state = seed >>> 0;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * below);
  };
}

function fleet(sharedServer: boolean) {
  const servers = [serverRecord('s0', 'Alpha'), serverRecord('s1', 'Beta'), serverRecord('s2', 'Gamma'), serverRecord('s3', 'Delta')];
  const bots = Array.from({ length: 12 }, (_, i) =>
    botRecord(`b${String(i).padStart(2, '0')}`, {
      // Two bots on s0 when the case asks for a shared server; some bots on none.
      serverId: i % 5 === 4 ? null : sharedServer && i === 1 ? 's0' : i < 4 ? `s${i}` : null,
      state: states[i % states.length],
      startsAt: i === 2 ? new Date(noon + 60_000).toISOString() : null,
      autoJoin: i !== 6,
    }),
  );
  return { servers, bots };
}

function expectTotalsOfFreshBuild(totals: RowTotals, built: BuiltRows): void {
  const rows = buildBotRows(built.sources).rows;
  expect(built.rows).toEqual(rows);
  expect(totals.counts).toEqual(groupCounts(rows));
  expect(totals.players).toBe(playersOnServers(rows));
  expect(totals.countingDown).toBe(rows.filter(rowCountsDown).length);
  expect(totals.earliestStart).toBe(earliestStartTime(rows));
}

describe('rows and totals across live changes', () => {
  it.each([
    ['every server with one bot', false, 11],
    ['a server with two bots', true, 23],
  ])('match a fresh build after each change: %s', (_, sharedServer, seed) => {
    const random = randomSource(seed);
    const { servers, bots } = fleet(sharedServer);
    let instances: InstanceMap = instanceMap();
    let built = buildBotRows({ bots, instances, servers, referenceTime: noon });
    let totals = rowTotals(built);
    for (let step = 0; step < 300; step++) {
      const id = random(3) === 0 ? 'not-listed' : `b${String(random(bots.length)).padStart(2, '0')}`;
      if (random(8) === 0) {
        // A map built afresh without it, as a new snapshot would be.
        instances = PersistentMap.of([...instances].filter(([key]) => key !== id));
      } else {
        const playerCount = random(4) === 0 ? undefined : random(30);
        instances = instances.set(id, liveView(id, { state: states[random(states.length)], playerCount }, { online: random(5) !== 0 }));
      }
      const previous = built;
      built = buildBotRows({ bots, instances, servers, referenceTime: noon }, previous);
      totals = rowTotals(built, totals);
      expectTotalsOfFreshBuild(totals, built);
      if (built.changes) {
        // Every place it does not name keeps its row object.
        const changed = new Set(built.changes.at);
        built.rows.forEach((row, place) => {
          if (!changed.has(place)) expect(row).toBe(previous.rows[place]);
        });
      }
    }
  });

  it('knows which rows changed only while servers have one bot each', () => {
    for (const sharedServer of [false, true]) {
      const { servers, bots } = fleet(sharedServer);
      const first = buildBotRows({ bots, instances: instanceMap(), servers, referenceTime: noon });
      const next = buildBotRows({ bots, instances: instanceMap(liveView('b03', { state: 'crashed' })), servers, referenceTime: noon }, first);
      expect(next.changes === null).toBe(sharedServer);
      if (next.changes) expect(next.changes.at).toEqual([3]);
    }
  });

  it('hands back the same rows and totals when a live change shows nowhere', () => {
    const { servers, bots } = fleet(false);
    const first = buildBotRows({ bots, instances: instanceMap(), servers, referenceTime: noon });
    const totals = rowTotals(first);
    const next = buildBotRows({ bots, instances: instanceMap(liveView('not-listed', { state: 'crashed' })), servers, referenceTime: noon }, first);
    expect(next.rows).toBe(first.rows);
    expect(rowTotals(next, totals)).toBe(totals);
  });

  it('keeps the counts object while no count moves', () => {
    const { servers, bots } = fleet(false);
    const first = buildBotRows({ bots, instances: instanceMap(), servers, referenceTime: noon });
    const totals = rowTotals(first);
    // b00 is running by its record; a live player count changes its row but not its group.
    const next = buildBotRows({ bots, instances: instanceMap(liveView('b00', { state: 'running', playerCount: 5 })), servers, referenceTime: noon }, first);
    const after = rowTotals(next, totals);
    expect(after.players).not.toBe(totals.players);
    expect(after.counts).toBe(totals.counts);
  });
});
