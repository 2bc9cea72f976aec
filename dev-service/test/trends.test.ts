import assert from 'node:assert/strict';
import { after, before, describe, mock, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { bucketsEndingAt, pointsPerDay, TREND_TEXTS } from '../src/routes/trends.ts';
import { Store, type Bot } from '../src/store.ts';
import { TREND_KEPT_MS } from '../src/store/trends.ts';
import { createClock } from '../src/clock.ts';
import { currentSamples, TREND_SAMPLE_MS, TrendSampler } from '../src/simulation/trend-sampler.ts';
import { TestService } from './harness.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
// A fixed time keeps the buckets and the seeded week the same on every run.
const NOW = Date.UTC(2026, 2, 14, 18, 7, 0);

interface Series {
  serverId?: string;
  botId?: string;
  range: string;
  from: string;
  stepSec: number;
  values: (number | null)[];
}

describe('trend routes', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => {
    service = await TestService.start({ report: () => undefined, now: () => NOW });
    tokens = await service.signInAll(['anna', 'ben', 'fay', 'operator']);
    // A user of the account without the key that shows players.
    const made = await service.call('POST', '/account/users', { token: tokens.anna, body: { username: 'nokey', permissions: ['bots.manage'], serverIds: null } });
    const token = (made.json as { token: string }).token;
    const session = await service.call('POST', '/auth/session', { body: { username: 'nokey', token } });
    tokens.nokey = (session.json as { session: string }).session;
  });
  after(() => service.close());

  test('players online: a limited user reads only their servers, and only users who see players read any', async () => {
    const s = DEMO.servers;
    const cases: [user: string, serverId: string, status: number, error?: string][] = [
      ['anna', s.island, 200],
      ['anna', s.ragnarok, 200],
      ['ben', s.scorched, 200],
      ['fay', s.island, 200],
      ['fay', s.scorched, 404, TREND_TEXTS.noServer],
      ['ben', s.ragnarok, 404, TREND_TEXTS.noServer],
      // Another account's server, and one that does not exist, read the same.
      ['anna', s.oldTribe, 404, TREND_TEXTS.noServer],
      ['anna', 'srv_nothere', 404, TREND_TEXTS.noServer],
      ['nokey', s.island, 403, TREND_TEXTS.noView],
      ['operator', s.island, 403],
    ];
    for (const [user, serverId, status, error] of cases) {
      const answer = await service.call('GET', `/account/trends/players?serverId=${serverId}&range=24h`, { token: tokens[user] });
      assert.equal(answer.status, status, `${user} ${serverId}: ${answer.text}`);
      if (error) assert.equal((answer.json as { error: string }).error, error);
    }
  });

  test('the demo week fills both ranges, bucket by bucket up to now', async () => {
    for (const [range, count, stepSec] of [['24h', 96, 900], ['7d', 168, 3600]] as const) {
      const answer = await service.call('GET', `/account/trends/players?serverId=${DEMO.servers.island}&range=${range}`, { token: tokens.anna });
      const series = answer.json as Series;
      assert.equal(series.values.length, count);
      assert.equal(series.stepSec, stepSec);
      // The last bucket holds now.
      const lastStart = Date.parse(series.from) + (count - 1) * stepSec * 1000;
      assert.ok(lastStart <= NOW && NOW < lastStart + stepSec * 1000, range);
      const known = series.values.filter((value): value is number => value !== null);
      assert.ok(known.length > count / 2, `${range}: ${known.length} of ${count} buckets have players`);
      assert.ok(known.every((value) => value >= 0));
    }
  });

  test('uptime is read for any bot of the account, by any of its users', async () => {
    const cases: [user: string, botId: string, status: number][] = [
      ['anna', DEMO.bots.running, 200],
      ['fay', DEMO.bots.crashed, 200],
      ['nokey', DEMO.bots.running, 200],
      ['anna', DEMO.bots.planEnded, 404],
      ['anna', DEMO.bots.pool, 404],
      ['operator', DEMO.bots.running, 403],
    ];
    for (const [user, botId, status] of cases) {
      const answer = await service.call('GET', `/account/trends/uptime?botId=${botId}&range=7d`, { token: tokens[user] });
      assert.equal(answer.status, status, `${user} ${botId}: ${answer.text}`);
    }
    const crashed = (await service.call('GET', `/account/trends/uptime?botId=${DEMO.bots.crashed}&range=7d`, { token: tokens.anna })).json as Series;
    assert.equal(crashed.values.length, 168);
    // It crashed a minute ago: the hour that holds now is not all up.
    assert.ok((crashed.values.at(-1) ?? 100) < 100);
    assert.ok(crashed.values.every((value) => value === null || (value >= 0 && value <= 100)));
    // The demo week agrees with the bot's own 7-day uptime shown beside the strip (91.4%).
    const known = crashed.values.filter((value): value is number => value !== null);
    assert.ok(Math.abs(known.reduce((sum, value) => sum + value, 0) / known.length - 91.4) < 1);
  });

  test('points per day: 30 days by default, for users who see players', async () => {
    const answer = await service.call('GET', '/account/trends/points', { token: tokens.fay });
    assert.equal(answer.status, 200, answer.text);
    const body = answer.json as { timezone: string; days: { day: string; earned: number; spent: number }[] };
    assert.equal(body.days.length, 30);
    assert.equal(body.days.at(-1)?.day, '2026-03-14');
    assert.equal((await service.call('GET', '/account/trends/points', { token: tokens.nokey })).status, 403);
  });

  test('queries are checked', async () => {
    const cases: [path: string, error: string][] = [
      ['/account/trends/players?range=24h', 'serverId is not valid.'],
      [`/account/trends/players?serverId=${'s'.repeat(65)}`, 'serverId is not valid.'],
      [`/account/trends/players?serverId=${DEMO.servers.island}&range=1y`, 'range must be one of: 24h, 7d.'],
      ['/account/trends/uptime?range=7d', 'botId is not valid.'],
      [`/account/trends/uptime?botId=${DEMO.bots.running}&range=30d`, 'range must be one of: 24h, 7d.'],
      ['/account/trends/points?days=0', 'days must be a whole number from 1 to 90.'],
      ['/account/trends/points?days=91', 'days must be a whole number from 1 to 90.'],
      ['/account/trends/points?days=1e1', 'days must be a whole number from 1 to 90.'],
    ];
    for (const [path, error] of cases) {
      const answer = await service.call('GET', path, { token: tokens.anna });
      assert.equal(answer.status, 400, path);
      assert.equal((answer.json as { error: string }).error, error, path);
    }
  });
});

function bot(fields: Partial<Bot>): Bot {
  return {
    id: 'bot', accountId: 'acc', serverId: 'srv_a', state: 'running', online: true, autoJoin: true, startRequested: false,
    startsAt: null, lastStateAt: null, uptime7d: null, crashes24h: 0, machine: 'PC', windowsUser: 'u',
    live: { spawn: 'alive', playerCount: 5, detail: null, rawDetail: null }, players: {}, game: {}, ...fields,
  };
}

describe('trend samples', () => {
  test('what one sample holds: the most players a running bot counts per server, and who of those meant to run runs', () => {
    const live = (playerCount: number | null) => ({ spawn: 'alive', playerCount, detail: null, rawDetail: null });
    const cases: [name: string, bots: Bot[], players: { serverId: string; players: number }[], runs: { botId: string; running: boolean }[]][] = [
      ['running with a count', [bot({ id: 'a' })], [{ serverId: 'srv_a', players: 5 }], [{ botId: 'a', running: true }]],
      ['two bots on one server: the larger count', [bot({ id: 'a', live: live(3) }), bot({ id: 'b', live: live(9) })],
        [{ serverId: 'srv_a', players: 9 }], [{ botId: 'a', running: true }, { botId: 'b', running: true }]],
      ['crashed: down, nobody counted', [bot({ id: 'a', state: 'crashed', live: live(null) })], [], [{ botId: 'a', running: false }]],
      ['its PC gone: down, its old count not used', [bot({ id: 'a', online: false })], [], [{ botId: 'a', running: false }]],
      ['running without a count yet', [bot({ id: 'a', live: live(null) })], [], [{ botId: 'a', running: true }]],
      ['stopped on purpose: not counted against it', [bot({ id: 'a', state: 'stopped', autoJoin: false, live: live(null) })], [], []],
      ['on no server, idle', [bot({ id: 'a', state: 'idle', serverId: null, autoJoin: true })], [], []],
    ];
    for (const [name, bots, players, runs] of cases) assert.deepEqual(currentSamples(bots), { players, runs }, name);
  });

  test('the sampler samples at start and every 5 minutes of the clock until stopped', () => {
    mock.timers.enable({ apis: ['setInterval', 'Date'], now: NOW });
    const store = new Store();
    try {
      store.bots.set('b', bot({ id: 'b', serverId: 'srv_a', live: { spawn: 'alive', playerCount: 7, detail: null, rawDetail: null } }));
      const sampler = new TrendSampler(store, createClock());
      const range = { from: NOW, stepMs: TREND_SAMPLE_MS, count: 4 };
      sampler.start();
      mock.timers.tick(TREND_SAMPLE_MS);
      mock.timers.tick(TREND_SAMPLE_MS);
      sampler.stop();
      mock.timers.tick(TREND_SAMPLE_MS);
      assert.deepEqual(store.trends.playersOf('srv_a', range), [7, 7, 7, null]);
      assert.deepEqual(store.trends.runningOf('b', range), [100, 100, 100, null]);
    } finally {
      store.close();
      mock.timers.reset();
    }
  });

  test('buckets average their samples, stay empty without any, and samples older than a week go', () => {
    const store = new Store();
    try {
      const range = bucketsEndingAt(NOW, '24h');
      const inLast = range.from + 95 * range.stepMs;
      store.trends.addSamples(range.from - TREND_KEPT_MS + MINUTE, [{ serverId: 'srv_a', players: 50 }], [{ botId: 'b', running: false }]);
      store.trends.addSamples(range.from, [{ serverId: 'srv_a', players: 3 }], [{ botId: 'b', running: true }]);
      store.trends.addSamples(range.from + 5 * MINUTE, [{ serverId: 'srv_a', players: 6 }], [{ botId: 'b', running: false }]);
      store.trends.addSamples(inLast, [{ serverId: 'srv_b', players: 1 }], [{ botId: 'b', running: true }]);
      const players = store.trends.playersOf('srv_a', range);
      assert.equal(players[0], 4.5);
      assert.equal(players[1], null);
      assert.deepEqual(store.trends.runningOf('b', range).filter((value) => value !== null), [50, 100]);
      // The week-old sample was dropped as the newer ones came in.
      const week = { from: range.from - TREND_KEPT_MS, stepMs: TREND_KEPT_MS, count: 2 };
      assert.deepEqual(store.trends.playersOf('srv_a', week), [null, 4.5]);
      assert.equal(store.trends.playersOf('srv_b', range)[95], 1);
    } finally {
      store.close();
    }
  });

  test('points are added up per calendar day of the economy\'s time zone', () => {
    const store = new Store();
    try {
      const day = (iso: string) => Date.parse(iso);
      const entries: [at: string, amount: number][] = [
        ['2026-03-14T10:00:00Z', 10],
        ['2026-03-14T10:05:00Z', -4],
        ['2026-03-13T23:30:00Z', 7],
        ['2026-03-13T22:50:00Z', -2],
        ['2026-02-01T12:00:00Z', 99],
      ];
      store.transaction(() => {
        for (const [at, amount] of entries) {
          store.wallets.addEntry({ accountId: 'acc', xuid: '1', gamertag: 'P', at: day(at), kind: amount > 0 ? 'playtime' : 'kit', amount });
        }
      });
      const slots = store.trends.pointsSlots('acc', NOW - 4 * DAY, NOW + 1, 15 * MINUTE);
      assert.deepEqual(pointsPerDay(slots, NOW, 3, 'UTC'), [
        { day: '2026-03-12', earned: 0, spent: 0 },
        { day: '2026-03-13', earned: 7, spent: 2 },
        { day: '2026-03-14', earned: 10, spent: 4 },
      ]);
      // Berlin is an hour ahead: 23:30 UTC on the 13th is the 14th there, 22:50 UTC still the 13th.
      assert.deepEqual(pointsPerDay(slots, NOW, 2, 'Europe/Berlin'), [
        { day: '2026-03-13', earned: 0, spent: 2 },
        { day: '2026-03-14', earned: 17, spent: 4 },
      ]);
    } finally {
      store.close();
    }
  });

  test('days are whole calendar days where the clocks change', () => {
    // Europe/Berlin moves to summer time on 29 March 2026: that day has 23 hours.
    const after = Date.UTC(2026, 2, 31, 12);
    const days = pointsPerDay([], after, 5, 'Europe/Berlin').map((entry) => entry.day);
    assert.deepEqual(days, ['2026-03-27', '2026-03-28', '2026-03-29', '2026-03-30', '2026-03-31']);
  });
});
