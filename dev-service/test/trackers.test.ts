import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { Clock } from '../src/clock.ts';
import { BoostWatch, runningBoost } from '../src/community/boost-watch.ts';
import { CommunitySimulator } from '../src/community/community-simulator.ts';
import { mapIs } from '../src/community/map-match.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { DiscordPoster } from '../src/discord/discord-poster.ts';
import { createRandom } from '../src/random.ts';
import { TRACKER_TEXTS } from '../src/routes/trackers.ts';
import { Store } from '../src/store.ts';
import { TestService } from './harness.ts';
import { startWebhookReceiver, type WebhookReceiver } from './webhook-receiver.ts';

const hook = 'https://discord.com/api/webhooks/1234567890/tracker-Token_9';

interface TrackerView {
  kind: string;
  enabled: boolean;
  webhookUrl: string | null;
  webhookSet: boolean;
  rarities?: string[];
}

describe('tracker routes', () => {
  let service: TestService;
  let discord: WebhookReceiver;
  let tokens: Record<string, string>;

  before(async () => {
    service = await TestService.start();
    discord = await startWebhookReceiver();
    await service.control('/discord-receiver', { receiver: discord.url });
    tokens = await service.signInAll(['anna', 'ben', 'fay']);
    // Ben, limited to two servers, gets the trackers right too.
    const answer = await service.call('PATCH', '/account/users/usr_ben002', {
      token: tokens.anna,
      body: { permissions: ['bots.manage', 'requests.view', 'events.edit', 'commands.edit', 'economy.edit', 'trackers.edit'], serverIds: [DEMO.servers.island, DEMO.servers.scorched] },
    });
    assert.equal(answer.status, 200, answer.text);
  });
  after(async () => {
    await service.close();
    await discord.close();
  });

  const read = async (user: string) => {
    const answer = await service.call('GET', '/account/trackers', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as { trackers: TrackerView[]; servers: { id: string; map: string | null }[]; drops: unknown[]; bosses: unknown[] };
  };
  const put = (user: string, kind: string, body: unknown) => service.call('PUT', `/account/trackers/${kind}`, { token: tokens[user], body });

  test('a tracker gets a webhook, is turned on, tests and loses its webhook; only editors see the address', async () => {
    const first = await read('anna');
    assert.deepEqual(first.trackers.map((tracker) => [tracker.kind, tracker.enabled, tracker.webhookSet]), [['osd', false, false], ['golem', false, false], ['icequeen', false, false]]);

    const saved = await put('anna', 'golem', { webhookUrl: `  ${hook}  ` });
    assert.equal(saved.status, 200, saved.text);
    assert.deepEqual(saved.json, { kind: 'golem', enabled: false, webhookUrl: hook, webhookSet: true, version: 2 });
    assert.equal((await put('anna', 'golem', { enabled: true })).status, 200);
    const crates = await put('anna', 'osd', { rarities: ['legendary', 'easy', 'easy'] });
    assert.deepEqual((crates.json as TrackerView).rarities, ['easy', 'legendary']);

    const seen = (await read('fay')).trackers.find((tracker) => tracker.kind === 'golem');
    assert.deepEqual([seen?.enabled, seen?.webhookUrl, seen?.webhookSet], [true, null, true]);

    const tested = await service.call('POST', '/account/trackers/golem/test', { token: tokens.anna, body: {} });
    assert.equal(tested.status, 204, tested.text);
    assert.equal(discord.posts.at(-1)?.path, '/api/webhooks/1234567890/tracker-Token_9');
    assert.deepEqual((JSON.parse(discord.posts.at(-1)?.body ?? '{}') as { allowed_mentions: unknown }).allowed_mentions, { parse: [] });

    // Removing the webhook stops the tracker: there is nowhere left to post.
    const removed = await put('anna', 'golem', { webhookUrl: null });
    assert.deepEqual(removed.json, { kind: 'golem', enabled: false, webhookUrl: null, webhookSet: false, version: 4 });
  });

  test('refusals say why and change nothing', async () => {
    const before = await read('anna');
    const cases: [string, string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', 'osd', { enabled: false }, 403, TRACKER_TEXTS.noKey],
      ['key on some servers only', 'ben', 'osd', { enabled: false }, 403, TRACKER_TEXTS.accountWide],
      ['on without a webhook', 'anna', 'icequeen', { enabled: true }, 400, TRACKER_TEXTS.noWebhook],
      ['not Discord', 'anna', 'icequeen', { webhookUrl: 'https://example.com/api/webhooks/1/x' }, 400, TRACKER_TEXTS.badWebhook],
      ['crates on a boss', 'anna', 'golem', { rarities: ['easy'] }, 400, TRACKER_TEXTS.raritiesOsdOnly],
      ['unknown crate', 'anna', 'osd', { rarities: ['gold'] }, 400, /rarities/],
      ['two fields at once', 'anna', 'osd', { enabled: false, rarities: [] }, 400, TRACKER_TEXTS.oneField],
      ['no such tracker', 'anna', 'rex', { enabled: false }, 404, TRACKER_TEXTS.unknownKind],
    ];
    for (const [name, user, kind, body, status, text] of cases) {
      const answer = await put(user, kind, body);
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    const untested = await service.call('POST', '/account/trackers/icequeen/test', { token: tokens.anna, body: {} });
    assert.deepEqual([untested.status, (untested.json as { error: string }).error], [400, TRACKER_TEXTS.noWebhook]);
    assert.deepEqual(await read('anna'), before);
  });

  test('a user limited to some servers sees only their servers', async () => {
    const all = await read('anna');
    const fay = await read('fay');
    assert.ok(all.servers.length > 1);
    assert.deepEqual(fay.servers.map((server) => server.id), [DEMO.servers.island]);
  });
});

describe('simulated trackers', () => {
  const account = 'acc_1';
  const setup = (maps: (string | null)[]) => {
    const store = new Store();
    store.saveAccount({ id: account, name: 'Tribe', plan: 'pro', planEndsAt: null, maxInstances: 5, maxUsers: 3, disabled: false, crashesHourly: [], uptimeDaily: [] });
    maps.forEach((map, index) => store.saveServer({ id: `srv_${index}`, accountId: account, name: `Server ${index}`, map, nitradoServiceId: null, nitradoStatus: null }));
    return store;
  };

  test('maps match in any case, with a trailing _P, and never without a map', () => {
    const cases: [string | null, 'ragnarok' | 'extinction', boolean][] = [
      ['Ragnarok', 'ragnarok', true],
      ['ragnarok', 'ragnarok', true],
      ['Extinction_P', 'extinction', true],
      ['Extinction', 'ragnarok', false],
      ['Ragnarok_Ext', 'ragnarok', false],
      [null, 'extinction', false],
    ];
    for (const [map, name, expected] of cases) assert.equal(mapIs(map, name), expected, `${map} ${name}`);
  });

  test('drops land only on Extinction servers; boss timers run out to ready and start again', () => {
    const store = setup(['Extinction_P', 'Ragnarok', 'TheIsland']);
    let now = Date.parse('2026-03-14T12:00:00Z');
    const simulator = new CommunitySimulator(store, { now: () => now } as Clock, createRandom(5), account);
    for (let i = 0; i < 10; i += 1) simulator.dropStep();
    const drops = store.logs.page({ accountId: account, types: ['osd'], scope: null }, 50, null).rows;
    assert.equal(drops.length, 10);
    assert.ok(drops.every((row) => row.serverId === 'srv_0' && ['easy', 'medium', 'hard', 'legendary'].includes(String(row.data.rarity))));

    simulator.bossStep();
    const first = store.community.bossesOf(account);
    assert.deepEqual(first.map((boss) => [boss.serverId, boss.boss, boss.status, boss.checkedAt]), [['srv_1', 'golem', 'cooldown', now], ['srv_1', 'icequeen', 'cooldown', now]]);
    assert.ok(first.every((boss) => (boss.readyAt ?? 0) > now));
    now = Math.max(...first.map((boss) => boss.readyAt ?? 0));
    simulator.bossStep();
    assert.deepEqual(store.community.bossesOf(account).map((boss) => boss.status), ['ready', 'ready']);
    const seen = new Set<string>();
    for (let i = 0; i < 20; i += 1) {
      now += 60_000;
      simulator.bossStep();
      for (const boss of store.community.bossesOf(account)) seen.add(boss.status);
    }
    assert.deepEqual(seen, new Set(['ready', 'cooldown']));
  });

  test('a boost is announced once when it starts and once when it ends, and multiplies playtime meanwhile', async () => {
    const store = setup(['TheIsland', 'Ragnarok']);
    const lines: string[] = [];
    const discord = new DiscordPoster((line) => lines.push(line));
    let now = Date.parse('2026-03-14T17:00:00Z');
    const clock = { now: () => now } as Clock;
    const fields = { name: 'Happy hour', multiplier: 2.5, repeat: 'once', days: [], startMin: 0, endMin: 0, serverIds: ['srv_0'], announce: true, webhookUrl: hook, enabled: true };
    store.community.addBoost(account, { ...fields, startsAt: '2026-03-14T18:00:00.000Z', endsAt: '2026-03-14T19:00:00.000Z' });
    store.community.addBoost(account, { ...fields, name: 'Quiet', multiplier: 3, announce: false, serverIds: null, startsAt: '2026-03-14T18:30:00.000Z', endsAt: '2026-03-14T20:00:00.000Z' });
    const watch = new BoostWatch({ store, clock, discord }, () => undefined);
    const announced: string[] = [];

    const moments: [string, number, number][] = [
      ['17:00', 1, 1],
      ['18:10', 2.5, 1],
      ['18:40', 3, 3],
      ['19:10', 3, 3],
      ['20:10', 1, 1],
    ];
    for (const [time, onIsland, onRagnarok] of moments) {
      now = Date.parse(`2026-03-14T${time}:00Z`);
      announced.push(...(await watch.tick()), ...(await watch.tick()));
      const factor = (serverId: string) => runningBoost(store, account, serverId, now)?.multiplier ?? 1;
      assert.deepEqual([factor('srv_0'), factor('srv_1')], [onIsland, onRagnarok], time);
    }
    assert.deepEqual(announced, ['Happy hour is on: 2.5x Points for playtime.', 'Happy hour is over.']);
    assert.equal(lines.length, 2);
    assert.ok(lines.every((line) => !line.includes('tracker-Token_9')), 'the webhook token is never reported');
  });
});
