import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_EVENTS } from '../src/demo/demo-events.ts';
import { drawEntries } from '../src/events/loot-draw.ts';
import { RUN_TEXTS } from '../src/events/runner.ts';
import { nextRunAfter } from '../src/events/schedule.ts';
import { createRandom } from '../src/random.ts';
import { TestService } from './harness.ts';

const ingot = '/Game/PrimalEarth/CoreBlueprints/Resources/PrimalItemResource_MetalIngot.PrimalItemResource_MetalIngot';
const item = { blueprint: ingot, qty: 5, quality: 0, bp: false, stack: null };

describe('weighted draw', () => {
  test('each entry at most once, in proportion to its weight among those left (fixed seed)', () => {
    const random = createRandom(42);
    const pool = [{ id: 'a', weight: 1 }, { id: 'b', weight: 1 }, { id: 'c', weight: 2 }];
    const counts: Record<string, number> = { a: 0, b: 0, c: 0 };
    const draws = 20_000;
    for (let i = 0; i < draws; i += 1) {
      const [picked] = drawEntries(pool, 1, () => random.next());
      const id = (picked as { id: string }).id;
      counts[id] = (counts[id] ?? 0) + 1;
    }
    // Expected shares 25%, 25%, 50%; with 20,000 draws each lies within a percentage point.
    assert.ok(Math.abs((counts.a as number) / draws - 0.25) < 0.01, JSON.stringify(counts));
    assert.ok(Math.abs((counts.c as number) / draws - 0.5) < 0.01, JSON.stringify(counts));
    for (let i = 0; i < 500; i += 1) {
      const two = drawEntries(pool, 2, () => random.next());
      assert.equal(new Set(two).size, 2);
    }
  });

  test('a pool with no more entries than picks gives all of them', () => {
    const pool = [{ weight: 5 }, { weight: 1 }];
    assert.deepEqual(drawEntries(pool, 2, () => 0.99), pool);
    assert.deepEqual(drawEntries(pool, 20, () => 0.5), pool);
    assert.deepEqual(drawEntries([], 3, () => 0.5), []);
  });
});

describe('schedules', () => {
  const at = Date.parse('2026-03-10T10:30:00.000Z');
  for (const [fields, expected] of [
    [{ schedule: 'interval', everyHours: 6, dailyAt: 0 }, '2026-03-10T16:30:00.000Z'],
    [{ schedule: 'interval', everyHours: 1, dailyAt: 0 }, '2026-03-10T11:30:00.000Z'],
    [{ schedule: 'daily', everyHours: 6, dailyAt: 1200 }, '2026-03-10T20:00:00.000Z'],
    [{ schedule: 'daily', everyHours: 6, dailyAt: 630 }, '2026-03-11T10:30:00.000Z'],
    [{ schedule: 'daily', everyHours: 6, dailyAt: 0 }, '2026-03-11T00:00:00.000Z'],
  ] as const) {
    test(`${fields.schedule} ${fields.everyHours} h / ${fields.dailyAt} min runs next at ${expected}`, () => {
      assert.equal(new Date(nextRunAfter(fields, at)).toISOString(), expected);
    });
  }
});

describe('loot pool, hunt and giveaway routes', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const huntBody = (poolId: string | null) => ({
    serverId: DEMO.servers.island, name: ' Weekend ', enabled: false, kind: 'box', poolId, rolls: 2, dinoLevel: 150,
    schedule: 'interval', everyHours: 6, dailyAt: 1200, areas: [{ name: 'Redwoods', lat: 50, lon: 50, radius: 3 }],
    hintRadius: 3, webhookUrl: '  ',
  });
  const feed = async () => (await service.call('GET', '/account/events', { token: tokens.anna })).json as {
    hunts: Record<string, unknown>[]; giveaways: Record<string, unknown>[]; pools: { id: string }[];
    runs: { kind: string; refId: string; status: string; detail?: string; entries?: number; winner?: unknown; endsAt?: string }[];
    servers: { id: string }[];
  };

  test('a pool is stored as exactly its trimmed name and entries; a hunt keeps only what a user may set', async () => {
    const pool = await service.call('POST', '/account/loot-pools', { token: tokens.anna, body: { name: ' Ingots ', entries: [{ name: 'Ingot', weight: 3, items: [item] }], extra: 1 } });
    assert.equal(pool.status, 200, pool.text);
    const saved = pool.json as { id: string; name: string; extra?: unknown };
    assert.equal(saved.name, 'Ingots');
    assert.equal(saved.extra, undefined);
    const hunt = await service.call('POST', '/account/hunts', {
      token: tokens.anna,
      body: { ...huntBody(saved.id), lastRunAt: '2020-01-01T00:00:00.000Z', nextRunAt: '2020-01-01T00:00:00.000Z', runs: 99, accountId: 'acc_other' },
    });
    assert.equal(hunt.status, 200, hunt.text);
    const stored = hunt.json as Record<string, unknown>;
    assert.equal(stored.name, 'Weekend');
    assert.equal(stored.webhookUrl, null);
    assert.equal(stored.lastRunAt, undefined);
    assert.equal(stored.nextRunAt, undefined);
    assert.equal(stored.runs, undefined);
    const on = await service.call('PATCH', `/account/hunts/${String(stored.id)}`, { token: tokens.anna, body: { ...huntBody(saved.id), enabled: true } });
    assert.match(String((on.json as { nextRunAt?: string }).nextRunAt), /Z$/);
  });

  for (const [what, user, method, path, body, status] of [
    ['a user without events.edit', 'fay', 'POST', '/account/loot-pools', { name: 'x', entries: [] }, 403],
    ['a user limited to some servers', 'ben', 'POST', '/account/loot-pools', { name: 'x', entries: [] }, 403],
    ['a blank pool name', 'anna', 'POST', '/account/loot-pools', { name: '  ', entries: [] }, 400],
    ['an entry without items', 'anna', 'POST', '/account/loot-pools', { name: 'x', entries: [{ name: 'e', weight: 1, items: [] }] }, 400],
    ['a weight above 1,000', 'anna', 'POST', '/account/loot-pools', { name: 'x', entries: [{ name: 'e', weight: 1001, items: [item] }] }, 400],
    ['an item not in the catalog', 'anna', 'POST', '/account/loot-pools', { name: 'x', entries: [{ name: 'e', weight: 1, items: [{ ...item, blueprint: '/Game/Nope.Nope' }] }] }, 400],
    ['a pool of no pool', 'anna', 'POST', '/account/hunts', { ...huntBody('pool_nothere') }, 400],
    ['a server of another account', 'anna', 'POST', '/account/hunts', { ...huntBody(null), serverId: 'srv_elsewhere' }, 400],
    ['21 picks', 'anna', 'POST', '/account/hunts', { ...huntBody(null), rolls: 21 }, 400],
    ['a webhook that is not Discord', 'anna', 'POST', '/account/hunts', { ...huntBody(null), webhookUrl: 'https://example.com/api/webhooks/1/x' }, 400],
    ['a giveaway on an empty server list', 'anna', 'POST', '/account/giveaways', { name: 'g', enabled: false, poolId: null, rolls: 1, serverIds: [], schedule: 'interval', everyHours: 24, dailyAt: 1200, openMinutes: 10, webhookUrl: null }, 400],
    ['running a hunt of no hunt', 'anna', 'POST', '/account/hunts/hunt_nothere/run', {}, 404],
    ['running a hunt without the right', 'fay', 'POST', `/account/hunts/${DEMO_EVENTS.hunts.island}/run`, {}, 403],
  ] as const) {
    test(`refuses ${what}`, async () => {
      const before = JSON.stringify(await feed());
      const answer = await service.call(method, path, { token: tokens[user], body });
      assert.equal(answer.status, status, answer.text);
      assert.equal(typeof (answer.json as { error?: unknown }).error, 'string');
      const afterFeed = await feed();
      assert.equal(JSON.stringify({ ...afterFeed, runs: [] }), JSON.stringify({ ...(JSON.parse(before) as object), runs: [] }));
    });
  }

  test('"Run now" puts a running hunt in the feed and the logs; a deleted pool fails the run, never done', async () => {
    const answer = await service.call('POST', `/account/hunts/${DEMO_EVENTS.hunts.island}/run`, { token: tokens.anna, body: {} });
    assert.equal(answer.status, 204, answer.text);
    const [run] = (await feed()).runs;
    assert.equal(run?.refId, DEMO_EVENTS.hunts.island);
    assert.equal(run?.status, 'running');
    const logs = (await service.call('GET', '/account/logs?types=event&q=Island', { token: tokens.anna })).json as { entries?: unknown[]; rows?: unknown[] };
    assert.ok(JSON.stringify(logs).includes('Island treasure'));

    const gone = await service.call('DELETE', `/account/loot-pools/${DEMO_EVENTS.pools.metal}`, { token: tokens.anna });
    assert.equal(gone.status, 204);
    await service.call('POST', `/account/hunts/${DEMO_EVENTS.hunts.island}/run`, { token: tokens.anna, body: {} });
    const [failed] = (await feed()).runs;
    assert.equal(failed?.status, 'failed');
    assert.equal(failed?.detail, RUN_TEXTS.poolGone);
  });

  test('a limited user sees only the events and servers of its own servers', async () => {
    const limited = (await service.call('GET', '/account/events', { token: tokens.fay })).json as { hunts: { serverId: string }[]; servers: { id: string }[] };
    assert.ok(limited.hunts.every((hunt) => hunt.serverId === DEMO.servers.island));
    assert.deepEqual(limited.servers.map((server) => server.id), [DEMO.servers.island]);
  });

  test('a giveaway opens, gathers /enter, closes on the clock and names one winner; a schedule fires on the clock', async () => {
    const created = await service.call('POST', '/account/giveaways', {
      token: tokens.anna,
      body: { name: 'Quick', enabled: true, poolId: DEMO_EVENTS.pools.flak, rolls: 1, serverIds: [DEMO.servers.island], schedule: 'interval', everyHours: 1, dailyAt: 0, openMinutes: 1, webhookUrl: null },
    });
    assert.equal(created.status, 200, created.text);
    const id = (created.json as { id: string }).id;
    await service.call('POST', `/account/giveaways/${id}/run`, { token: tokens.anna, body: {} });
    const opened = (await feed()).runs.find((run) => run.refId === id);
    assert.equal(opened?.status, 'open');
    assert.match(String(opened?.endsAt), /Z$/);
    assert.equal('entrants' in (opened ?? {}), false);
    // Let simulated players enter for a few ticks, then close it.
    await new Promise((resolve) => setTimeout(resolve, 3500));
    await service.control('/clock', { advanceMs: 61_000 });
    const closed = await waitFor(async () => (await feed()).runs.find((run) => run.refId === id && run.status !== 'open'));
    assert.equal(closed.status, 'done');
    if ((closed.entries ?? 0) > 0) assert.equal(typeof (closed.winner as { name?: unknown }).name, 'string');
    else assert.equal(closed.detail, RUN_TEXTS.nobody);

    // Its hourly schedule comes due once the clock passes the hour.
    await service.control('/clock', { advanceMs: 3_600_000 });
    await waitFor(async () => ((await feed()).runs.filter((run) => run.refId === id).length >= 2 ? true : undefined));
  });
});

async function waitFor<T>(probe: () => Promise<T | undefined>): Promise<T> {
  // Generous: the runner ticks once a second, and test machines are shared.
  for (let i = 0; i < 150; i += 1) {
    const found = await probe();
    if (found !== undefined) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('gave up waiting');
}
