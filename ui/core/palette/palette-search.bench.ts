import { bench, describe } from 'vitest';
import { accessOf } from '../access.ts';
import { botRecord, instanceMap, serverRecord } from '../testing/fleet-fixtures.ts';
import { sessionFixture } from '../testing/session-fixture.ts';
import { frameItems, loadedItems, unavailableActions, type PaletteItem } from './palette-entries.ts';
import { paletteIndex, searchMemo, searchPalette, type PaletteIndex } from './palette-search.ts';

// The palette's search per keystroke for 5,000 bots (with their Start and Restart actions) and 2,000 players beside
// kits and events: what one key costs once the palette is open. Goal: under 2 ms per keystroke.

const servers = Array.from({ length: 60 }, (_, s) => serverRecord(`s${s}`, `${['Island', 'Scorched', 'Aberration', 'Ragnarok'][s % 4]} ${s} PvP`));
const bots = Array.from({ length: 5_000 }, (_, i) =>
  botRecord(`bot-${(i * 7919).toString(36).padStart(8, '0')}`, { serverId: `s${i % 60}`, autoJoin: i % 3 !== 0, state: i % 5 === 0 ? 'crashed' : 'running' }),
);
const players = Array.from({ length: 2_000 }, (_, i) => ({ key: `x:${i}`, gamertag: `Gamer${(i * 31).toString(36)}`, name: `Survivor ${i}` }));
const named = (prefix: string, count: number) => Array.from({ length: count }, (_, i) => ({ id: `${prefix}${i}`, name: `${prefix} ${i} reward` }));

const access = accessOf(sessionFixture({ permissions: ['requests.view'] }));
const { items, actions } = frameItems(access, bots, servers);
const records = loadedItems({ kits: named('kit', 80), hunts: named('hunt', 20), giveaways: named('giveaway', 20), pools: named('pool', 40), boosts: named('boost', 10), players });
const indexes: PaletteIndex<PaletteItem>[] = [paletteIndex(items), paletteIndex(records), paletteIndex(actions)];
const botById = new Map(bots.map((bot) => [bot.id, bot]));
const instances = instanceMap();
// Worked out once per live change in the palette, not per key.
const rejected = unavailableActions(actions, botById, instances);
const recent = ['kit:kit3', 'player:x:17', `bot:${bots[10]?.id ?? ''}`];

/** Every prefix of each typed word, as the field holds it key after key. */
const traces = ['restart bot 0', 'scorched 4', 'gamer1z', 'survivor 19', 'kit 4 rew', 'zzz nothing'].map((word) => Array.from(word, (_, i) => word.slice(0, i + 1)));
const keystrokes = traces.flat();

const memo = searchMemo<PaletteItem>();
function search(query: string) {
  return searchPalette(indexes, query, { recent, limit: 50, rejected, memo });
}

// Per keystroke, over many passes of the traces: the figures the goal is about. Each key is timed five times from
// the same state (the memo put back as it was before it) and the fastest counts: on a machine shared by many, a
// single timing mostly measures when the scheduler let the process run. One pass first, untimed, warms the JIT.
const times: number[] = [];
for (let pass = 0; pass <= 60; pass++) {
  for (const query of keystrokes) {
    const before = { ...memo };
    let best = Infinity;
    for (let run = 0; run < 5; run++) {
      Object.assign(memo, before);
      const started = performance.now();
      search(query);
      best = Math.min(best, performance.now() - started);
    }
    if (pass > 0) times.push(best);
  }
}
times.sort((a, b) => a - b);
const at = (share: number) => (times[Math.min(times.length - 1, Math.floor(share * times.length))] ?? 0).toFixed(3);
// The goal is judged by the 95th percentile, as single keys on a busy machine scatter.
const p95 = Number(at(0.95));
console.log(
  `palette search, ${items.length + records.length + actions.length} entries (5,000 bots, 2,000 players), per keystroke: ` +
    `median ${at(0.5)} ms, p95 ${at(0.95)} ms, worst ${(times.at(-1) ?? 0).toFixed(3)} ms ` +
    `(n=${times.length}, middle half ${at(0.25)} to ${at(0.75)} ms); goal p95 at most 2 ms: ${p95 <= 2 ? 'met' : 'NOT met'}`,
);

describe('palette search per keystroke', () => {
  let next = 0;
  bench('typing traces, one key per call', () => {
    search(keystrokes[next++ % keystrokes.length] ?? '');
  });
  bench('empty query (recent choices and screens)', () => {
    search('');
  });
  // For comparison: building the indexes again, which happens only when the overview or the records change.
  bench('building the indexes', () => {
    paletteIndex(items);
    paletteIndex(records);
  });
});
