import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { boostActive, boostFactor, type BoostTimes } from '../src/community/boost-times.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { BOOST_TEXTS } from '../src/routes/boosts.ts';
import { TestService } from './harness.ts';

const weekly = (fields: Partial<BoostTimes> = {}): BoostTimes => ({
  multiplier: 2,
  repeat: 'weekly',
  days: [6, 0],
  startMin: 0,
  endMin: 1439,
  startsAt: null,
  endsAt: null,
  serverIds: null,
  enabled: true,
  ...fields,
});

// Saturday 2026-03-14 and the days around it, in UTC.
const at = (text: string) => Date.parse(text);

describe('when boosts run', () => {
  test('a boost runs on its days and times, past midnight when the end comes before the start', () => {
    const cases: [string, BoostTimes, string, string, boolean][] = [
      ['weekend, Saturday noon', weekly(), '2026-03-14T12:00:00Z', 'UTC', true],
      ['weekend, Friday noon', weekly(), '2026-03-13T12:00:00Z', 'UTC', false],
      ['evening 22-02, Saturday 23:00', weekly({ days: [6], startMin: 1320, endMin: 120 }), '2026-03-14T23:00:00Z', 'UTC', true],
      ['evening 22-02, Sunday 01:00 after Saturday', weekly({ days: [6], startMin: 1320, endMin: 120 }), '2026-03-15T01:00:00Z', 'UTC', true],
      ['evening 22-02, Saturday 01:00 after Friday', weekly({ days: [6], startMin: 1320, endMin: 120 }), '2026-03-14T01:00:00Z', 'UTC', false],
      ['daily 18-20 at 20:00 (end not included)', weekly({ repeat: 'daily', startMin: 1080, endMin: 1200 }), '2026-03-11T20:00:00Z', 'UTC', false],
      ['daily 18-20 in Berlin, 17:30 UTC', weekly({ repeat: 'daily', startMin: 1080, endMin: 1200 }), '2026-03-11T17:30:00Z', 'Europe/Berlin', true],
      ['once, inside', weekly({ repeat: 'once', startsAt: at('2026-03-14T18:00:00Z'), endsAt: at('2026-03-15T18:00:00Z') }), '2026-03-15T17:59:00Z', 'UTC', true],
      ['once, at its end', weekly({ repeat: 'once', startsAt: at('2026-03-14T18:00:00Z'), endsAt: at('2026-03-15T18:00:00Z') }), '2026-03-15T18:00:00Z', 'UTC', false],
      ['off', weekly({ enabled: false }), '2026-03-14T12:00:00Z', 'UTC', false],
    ];
    for (const [name, boost, moment, zone, expected] of cases) assert.equal(boostActive(boost, at(moment), zone), expected, name);
  });

  test('overlapping boosts: the biggest multiplier counts, they never add up', () => {
    const saturday = at('2026-03-14T19:00:00Z');
    const weekend = weekly({ multiplier: 2 });
    const happyHour = weekly({ repeat: 'daily', multiplier: 1.5, startMin: 1080, endMin: 1200 });
    const islandOnly = weekly({ multiplier: 3, serverIds: ['island'] });
    const offBig = weekly({ multiplier: 20, enabled: false });
    const cases: [string, BoostTimes[], string, number][] = [
      ['none', [], 'island', 1],
      ['one', [happyHour], 'island', 1.5],
      ['two overlap', [happyHour, weekend], 'island', 2],
      ['order does not matter', [weekend, happyHour], 'island', 2],
      ['server boost on its server', [weekend, islandOnly], 'island', 3],
      ['server boost elsewhere', [weekend, islandOnly], 'scorched', 2],
      ['an off boost never counts', [happyHour, offBig], 'island', 1.5],
    ];
    for (const [name, boosts, server, factor] of cases) assert.equal(boostFactor(boosts, server, saturday, 'UTC'), factor, name);
  });
});

describe('boost routes', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  const hook = 'https://discord.com/api/webhooks/1234/boost_Hook';
  const sample = {
    name: 'Weekend boost',
    multiplier: 2,
    repeat: 'weekly',
    days: [6, 0],
    startMin: 0,
    endMin: 1439,
    startsAt: null,
    endsAt: null,
    serverIds: null,
    announce: true,
    webhookUrl: hook,
    enabled: true,
  };

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const list = async (user: string) => {
    const answer = await service.call('GET', '/account/boosts', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as (typeof sample & { id: string; activeNow: boolean; webhookSet?: boolean })[];
  };

  test('a boost is added, changed and deleted; the webhook address reaches only those who may change it', async () => {
    const added = await service.call('POST', '/account/boosts', { token: tokens.anna, body: { ...sample, activeNow: true, extra: 1 } });
    assert.equal(added.status, 200, added.text);
    const { id } = added.json as { id: string };
    const [stored] = await list('anna');
    assert.deepEqual({ ...stored, activeNow: undefined }, { ...sample, id, activeNow: undefined, version: 1 });
    const [seen] = await list('fay');
    assert.deepEqual([seen?.webhookUrl, seen?.webhookSet], [null, true]);

    const once = { ...sample, repeat: 'once', startsAt: '2026-03-14T18:00:00.000Z', endsAt: '2026-03-15T18:00:00.000Z', serverIds: [DEMO.servers.island] };
    assert.equal((await service.call('PUT', `/account/boosts/${id}`, { token: tokens.anna, body: once })).status, 204);
    const [changed] = await list('anna');
    assert.deepEqual({ ...changed, activeNow: undefined }, { ...once, id, activeNow: undefined, version: 2 });

    assert.equal((await service.call('DELETE', `/account/boosts/${id}`, { token: tokens.anna })).status, 204);
    assert.deepEqual(await list('anna'), []);
    assert.equal((await service.call('DELETE', `/account/boosts/${id}`, { token: tokens.anna })).status, 404);
  });

  test('refusals say why and change nothing', async () => {
    const cases: [string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', sample, 403, BOOST_TEXTS.noKey],
      ['key on some servers only', 'ben', sample, 403, BOOST_TEXTS.accountWide],
      ['blank name', 'anna', { ...sample, name: '   ' }, 400, BOOST_TEXTS.noName],
      ['multiplier 1', 'anna', { ...sample, multiplier: 1 }, 400, /multiplier/],
      ['multiplier 21', 'anna', { ...sample, multiplier: 21 }, 400, /multiplier/],
      ['once without times', 'anna', { ...sample, repeat: 'once' }, 400, BOOST_TEXTS.noTimes],
      ['once ending at its start', 'anna', { ...sample, repeat: 'once', startsAt: '2026-03-14T18:00:00Z', endsAt: '2026-03-14T18:00:00Z' }, 400, BOOST_TEXTS.endBeforeStart],
      ['same times', 'anna', { ...sample, startMin: 60, endMin: 60 }, 400, BOOST_TEXTS.sameTimes],
      ['no days', 'anna', { ...sample, days: [] }, 400, BOOST_TEXTS.noDays],
      ['day 7', 'anna', { ...sample, days: [7] }, 400, /days/],
      ['not Discord', 'anna', { ...sample, webhookUrl: 'https://example.com/api/webhooks/1/x' }, 400, BOOST_TEXTS.badWebhook],
      ['another account\'s server', 'anna', { ...sample, serverIds: [DEMO.servers.oldTribe] }, 400, BOOST_TEXTS.unknownServer],
    ];
    for (const [name, user, body, status, text] of cases) {
      const answer = await service.call('POST', '/account/boosts', { token: tokens[user], body });
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.deepEqual(await list('anna'), []);
    assert.equal((await service.call('PUT', '/account/boosts/bst_none', { token: tokens.anna, body: sample })).status, 404);
  });
});
