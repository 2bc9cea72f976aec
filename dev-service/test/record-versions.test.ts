import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_EVENTS } from '../src/demo/demo-events.ts';
import { STALE_VERSION_TEXT } from '../src/http/record-version.ts';
import { API_TEXTS } from '../src/routes/api.ts';
import { BOOST_TEXTS } from '../src/routes/boosts.ts';
import { COMMAND_TEXTS } from '../src/routes/commands.ts';
import { EVENT_RECORD_TEXTS } from '../src/routes/event-records.ts';
import { KIT_TEXTS } from '../src/routes/kits.ts';
import { USER_TEXTS } from '../src/routes/users.ts';
import { TestService, type Answer } from './harness.ts';

type Json = Record<string, unknown>;

let service: TestService;
let anna: string;

before(async () => {
  service = await TestService.start({ report: () => undefined });
});
after(() => service.close());
beforeEach(async () => {
  await service.control('/reset');
  anna = await service.signIn('anna');
});

const get = async (path: string): Promise<unknown> => {
  const answer = await service.call('GET', path, { token: anna });
  assert.equal(answer.status, 200, `${path}: ${answer.text}`);
  return answer.json;
};
const byId = (list: unknown, id: string): Json => {
  const found = (list as Json[]).find((each) => each.id === id);
  if (!found) throw new Error(`no ${id}`);
  return found;
};
const withoutVersion = (record: Json): Json => {
  const { version: _version, ...data } = record;
  void _version;
  return data;
};

const hook = (n: number) => `https://discord.com/api/webhooks/1234567890/versions-${n}`;

/** A record a screen saves whole: how to read it as the screen does, and a changed body made from what was read. */
interface Saved {
  readonly name: string;
  readonly method: 'PUT' | 'PATCH';
  /** Makes the record when the demo has none; answers its address. */
  readonly path: () => Promise<string>;
  readonly read: (path: string) => Promise<Json>;
  readonly change: (record: Json, n: number) => Json;
}

const idOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);
const demo = (path: string) => () => Promise.resolve(path);
const made = (collection: string, body: Json, pick: (answer: Answer) => string) => async () => {
  const answer = await service.call('POST', collection, { token: anna, body });
  assert.equal(answer.status, 200, answer.text);
  return `${collection}/${pick(answer)}`;
};

const SAVED: readonly Saved[] = [
  { name: 'kit', method: 'PATCH', path: demo('/account/kits/kit_demo01'), read: async (path) => byId(await get('/account/kits'), idOf(path)),
    change: (kit, n) => ({ ...kit, rules: { ...(kit.rules as Json), cost: n } }) },
  { name: 'teleport place', method: 'PATCH', path: async () => `/account/teleports/${String(((await get('/account/commands')) as { places: Json[] }).places[0]?.id)}`,
    read: async (path) => byId(((await get('/account/commands')) as { places: Json[] }).places, idOf(path)), change: (place, n) => ({ ...place, cost: n }) },
  { name: 'chat command', method: 'PUT', path: demo('/account/commands/suicide'),
    read: async () => (((await get('/account/commands')) as { commands: Json[] }).commands.find((command) => command.name === 'suicide') as Json),
    change: (command, n) => ({ ...command, cooldownSec: 60 + n, cost: n }) },
  { name: 'hunt', method: 'PATCH', path: demo(`/account/hunts/${DEMO_EVENTS.hunts.island}`),
    read: async (path) => byId(((await get('/account/events')) as { hunts: Json[] }).hunts, idOf(path)), change: (hunt, n) => ({ ...hunt, rolls: 1 + n }) },
  { name: 'giveaway', method: 'PATCH', path: demo(`/account/giveaways/${DEMO_EVENTS.giveaways.weekly}`),
    read: async (path) => byId(((await get('/account/events')) as { giveaways: Json[] }).giveaways, idOf(path)), change: (giveaway, n) => ({ ...giveaway, rolls: 1 + n }) },
  { name: 'loot pool', method: 'PATCH', path: demo(`/account/loot-pools/${DEMO_EVENTS.pools.metal}`),
    read: async (path) => byId(((await get('/account/events')) as { pools: Json[] }).pools, idOf(path)), change: (pool, n) => ({ ...pool, name: `Metal ${n}` }) },
  { name: 'boost', method: 'PUT',
    path: made('/account/boosts', { name: 'Weekend', multiplier: 2, repeat: 'weekly', days: [6], startMin: 0, endMin: 600, startsAt: null, endsAt: null, serverIds: null, announce: false, webhookUrl: null, enabled: true }, (answer) => (answer.json as { id: string }).id),
    read: async (path) => byId(await get('/account/boosts'), idOf(path)), change: (boost, n) => ({ ...boost, multiplier: 2 + n }) },
  { name: 'economy settings', method: 'PUT', path: demo('/account/economy'),
    read: async () => ((await get('/account/economy')) as { settings: Json }).settings, change: (settings, n) => ({ ...settings, currency: `Coins ${n}` }) },
  { name: 'chat filter', method: 'PUT', path: demo('/account/moderation/chat'),
    read: async () => ((await get('/account/moderation')) as { chat: Json }).chat, change: (chat, n) => ({ ...chat, words: [`word${n}`] }) },
  { name: 'name filter', method: 'PUT', path: demo('/account/moderation/names'),
    read: async () => ((await get('/account/moderation')) as { names: Json }).names, change: (names, n) => ({ ...names, prefix: `Survivor${n}` }) },
  { name: 'cross-chat', method: 'PUT', path: demo('/account/cross-chat'), read: async () => (await get('/account/cross-chat')) as Json,
    change: (settings, n) => ({ ...settings, showTribe: n % 2 === 1 }) },
  { name: 'tracker', method: 'PUT', path: demo('/account/trackers/golem'),
    read: async () => byId(((await get('/account/trackers')) as { trackers: Json[] }).trackers.map((tracker) => ({ ...tracker, id: tracker.kind })), 'golem'),
    change: (_tracker, n) => ({ webhookUrl: hook(n) }) },
  { name: 'sign-in alert', method: 'PUT', path: demo('/account/sign-in-alerts'), read: async () => (await get('/account/sign-in-alerts')) as Json,
    change: (_alert, n) => ({ webhookUrl: hook(n) }) },
  { name: 'user', method: 'PATCH', path: demo('/account/users/usr_fay007'), read: async (path) => byId(await get('/account/users'), idOf(path)),
    change: (user, n) => ({ permissions: n % 2 === 1 ? ['requests.view', 'commands.edit'] : ['requests.view'], serverIds: user.serverIds }) },
  { name: 'API key', method: 'PATCH',
    path: made('/account/api-keys', { name: 'Shop', scopes: ['players.read'], serverIds: null, ipAllow: null }, (answer) => (answer.json as { key: { id: string } }).key.id),
    read: async (path) => byId(await get('/account/api-keys'), idOf(path)),
    change: (key, n) => ({ name: `Shop ${n}`, scopes: key.scopes, serverIds: key.serverIds, ipAllow: key.ipAllow }) },
  { name: 'webhook', method: 'PATCH',
    path: async () => {
      const answer = await service.call('POST', '/account/api-webhooks', { token: anna, body: { url: 'https://1.1.1.1/hook', events: ['player.joined'] } });
      assert.equal(answer.status, 200, answer.text);
      return `/account/api-webhooks/${String(((await get('/account/api-webhooks')) as Json[])[0]?.id)}`;
    },
    read: async (path) => byId(await get('/account/api-webhooks'), idOf(path)), change: (_hook, n) => ({ disabled: n % 2 === 1 }) },
];

describe('records saved whole carry a version', () => {
  for (const saved of SAVED) {
    test(`${saved.name}: an older version is refused and changes nothing; the current one or none is saved`, async () => {
      const path = await saved.path();
      const write = (body: Json, headers: Record<string, string> = {}) => service.call(saved.method, path, { token: anna, body, headers });
      const first = await saved.read(path);
      const start = first.version;
      assert.ok(typeof start === 'number' && start >= 1, `version ${String(start)}`);

      // Sent back as read, version included, with a change: saved, and the version moves on.
      const current = await write({ ...saved.change(first, 1), version: start });
      assert.ok(current.status === 200 || current.status === 204, current.text);
      if (current.status === 200 && saved.name !== 'chat command' && 'version' in (current.json as Json)) assert.equal((current.json as Json).version, start + 1);
      const second = await saved.read(path);
      assert.equal(second.version, start + 1);

      // A save made from the first copy: refused in the body and in If-Match alike, and nothing written.
      for (const [body, headers] of [[{ ...saved.change(first, 2), version: start }, {}], [withoutVersion(saved.change(first, 2)), { 'if-match': `"${start}"` }]] as const) {
        const stale = await write(body, headers);
        assert.deepEqual([stale.status, (stale.json as { error?: string }).error], [409, STALE_VERSION_TEXT]);
        assert.deepEqual(await saved.read(path), second);
      }

      // A save naming none goes ahead as before; If-Match with the current version, quoted or bare, too.
      assert.ok((await write(withoutVersion(saved.change(second, 3)))).status < 300);
      assert.equal((await saved.read(path)).version, start + 2);
      assert.ok((await write(withoutVersion(saved.change(second, 4)), { 'if-match': `${start + 2}` })).status < 300);
      assert.ok((await write(withoutVersion(saved.change(second, 5)), { 'if-match': `"${start + 3}"` })).status < 300);
      assert.equal((await saved.read(path)).version, start + 4);
    });
  }

  test('a version that is no whole number is refused as such', async () => {
    for (const [body, headers] of [[{ version: 1.5 }, {}], [{ version: '2' }, {}], [{}, { 'if-match': 'abc' }], [{}, { 'if-match': '"0"' }]] as const) {
      const answer = await service.call('PUT', '/account/cross-chat', { token: anna, body: { ...withoutVersion((await get('/account/cross-chat')) as Json), ...body }, headers });
      assert.equal(answer.status, 400, answer.text);
    }
  });
});

describe('a record deleted while a change to it is still arriving', () => {
  test("an operator's change of a user or an account removed meanwhile answers 404 and brings nothing back", async () => {
    const operator = await service.signIn('operator');
    const user = await service.slowCall('PATCH', '/admin/users/usr_fay007', { token: operator, body: { disabled: true } });
    assert.equal((await service.call('DELETE', '/account/users/usr_fay007', { token: anna })).status, 204);
    assert.deepEqual([(await user.finish()).status, (await service.call('POST', '/auth/session', { body: { username: 'fay', token: service.tokenOf('fay') } })).status], [404, 401]);

    const account = await service.slowCall('PATCH', `/admin/accounts/${DEMO.accounts.main}`, { token: operator, body: { disabled: true } });
    assert.equal((await service.call('POST', '/account/delete', { token: anna, body: { current: service.tokenOf('anna'), confirm: 'DELETE' } })).status, 204);
    assert.equal((await account.finish()).status, 404);
    const after = (await service.call('GET', '/admin/accounts', { token: operator })).json as Json[];
    assert.ok(!after.some((each) => each.id === DEMO.accounts.main), 'the account stays deleted');
  });


  const gone: Record<string, string> = {
    kit: KIT_TEXTS.notFound,
    'teleport place': COMMAND_TEXTS.placeNotFound,
    hunt: EVENT_RECORD_TEXTS.notFound.hunt,
    giveaway: EVENT_RECORD_TEXTS.notFound.giveaway,
    'loot pool': EVENT_RECORD_TEXTS.notFound.pool,
    boost: BOOST_TEXTS.notFound,
    user: USER_TEXTS.noSuchUser,
    'API key': API_TEXTS.noSuchKey,
    webhook: API_TEXTS.noSuchWebhook,
  };
  for (const saved of SAVED.filter((each) => each.name in gone)) {
    test(`${saved.name}: the change answers 404 and the record stays deleted`, async () => {
      const path = await saved.path();
      const record = await saved.read(path);
      const late = await service.slowCall(saved.method, path, { token: anna, body: saved.change(record, 7) });
      assert.equal((await service.call('DELETE', path, { token: anna })).status, 204);
      const answer = await late.finish();
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error], [404, gone[saved.name]]);
      await assert.rejects(saved.read(path), /no /, 'still deleted');
      if (saved.name === 'user') {
        const signIn = await service.call('POST', '/auth/session', { body: { username: 'fay', token: service.tokenOf('fay') } });
        assert.equal(signIn.status, 401, "the removed user's token stays refused");
      }
    });
  }
});
