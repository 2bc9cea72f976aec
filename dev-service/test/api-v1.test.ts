import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { createServer, type IncomingHttpHeaders } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { API_SCOPES } from '../src/api/api-scopes.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { gameCatalog } from '../src/game-catalog.ts';
import { TestService } from './harness.ts';

// Every /v1 endpoint with the one scope that opens it.
const ENDPOINTS: [string, string, string][] = [
  ['GET', '/v1/servers', 'players.read'],
  ['GET', '/v1/players', 'players.read'],
  ['GET', '/v1/players/123', 'players.read'],
  ['POST', '/v1/deliveries/items', 'deliver.items'],
  ['POST', '/v1/deliveries/dinos', 'deliver.dinos'],
  ['POST', '/v1/deliveries/kits', 'deliver.kits'],
  ['GET', '/v1/points/leaderboard', 'points.read'],
  ['GET', '/v1/points/123', 'points.read'],
  ['POST', '/v1/points/give', 'points.write'],
  ['POST', '/v1/points/take', 'points.write'],
  ['POST', '/v1/points/move', 'points.write'],
  ['POST', '/v1/players/actions', 'players.manage'],
  ['POST', '/v1/dinos/actions', 'dinos.manage'],
  ['POST', '/v1/moderation', 'moderation'],
  ['POST', '/v1/broadcast', 'server.chat'],
  ['POST', '/v1/messages', 'server.chat'],
  ['POST', '/v1/server-actions', 'server.manage'],
  ['POST', '/v1/tribes/actions', 'tribes.manage'],
  ['POST', '/v1/events/run', 'events.run'],
  ['POST', '/v1/players/clear-inventory', 'players.destructive'],
  ['POST', '/v1/tribes/destroy', 'tribes.destroy'],
  ['POST', '/v1/players/creative', 'players.creative'],
  ['GET', '/v1/webhooks', 'webhooks'],
  ['POST', '/v1/webhooks', 'webhooks'],
  ['DELETE', '/v1/webhooks/whk_nope', 'webhooks'],
];


interface Call {
  action: string;
  status: string;
  serverId: string | null;
  xuid: string | null;
  detail: string | null;
}

describe('/v1', () => {
  let service: TestService;
  let anna: string;
  let all: string;
  let online: string;
  let offline: string;

  const makeKey = async (scopes: readonly string[], serverIds: string[] | null = null, name = 'Site') => {
    const answer = await service.call('POST', '/account/api-keys', { token: anna, body: { name, scopes, serverIds, ipAllow: null } });
    return (answer.json as { token: string }).token;
  };
  const calls = async () => (await service.call('GET', '/account/api-calls?limit=50', { token: anna })).json as Call[];
  const post = (key: string, path: string, body: unknown) => service.call('POST', path, { token: key, body });

  let RECEIVER: string;
  const received: { headers: IncomingHttpHeaders; body: string }[] = [];
  // Webhooks to this origin skip the address checks (tests only).
  const receiver = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      received.push({ headers: req.headers, body });
      res.writeHead(204).end();
    });
  });

  before(async () => {
    await new Promise<void>((resolve) => receiver.listen(0, '127.0.0.1', resolve));
    const address = receiver.address();
    RECEIVER = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    service = await TestService.start({ report: () => undefined, demoHistory: true, webhookTestReceiver: RECEIVER });
    anna = await service.signIn('anna');
    all = await makeKey(API_SCOPES);
    const island = DEMO.servers.island;
    const players = async (status: string) =>
      ((await service.call('GET', `/v1/players?serverId=${island}&status=${status}`, { token: all })).json as { players: { xuid: string | null; servers: { serverId: string; online: boolean }[] }[] }).players;
    const on = (await players('online')).find((player) => player.xuid && player.servers.some((server) => server.serverId === island && server.online));
    const off = (await players('offline')).find((player) => player.xuid && player.servers.some((server) => server.serverId === island && !server.online));
    assert.ok(on?.xuid && off?.xuid, 'the demo history has players on and off The Island');
    online = on.xuid;
    offline = off.xuid;
  });
  after(async () => {
    await service.close();
    await new Promise((resolve) => receiver.close(resolve));
  });

  test('the demo keys and calls fill the API screen, and every demo webhook is paused: the demo never posts out', async () => {
    const keys = (await service.call('GET', '/account/api-keys', { token: anna })).json as { name: string }[];
    assert.deepEqual(keys.map((key) => key.name), ['Discord bot', 'Website shop', 'Old tracker', 'Site']);
    const hooks = (await service.call('GET', '/account/api-webhooks', { token: anna })).json as { disabled: boolean }[];
    assert.ok(hooks.length > 0 && hooks.every((hook) => hook.disabled));
    assert.equal((await calls()).length, 10);
  });

  test('the docs the API screen links to list every request with its scope, at the address asked', async () => {
    const docs = await service.call('GET', '/docs');
    assert.equal(docs.status, 200);
    assert.equal(docs.headers.get('content-type'), 'text/plain; charset=utf-8');
    assert.ok(docs.text.includes(`${service.url}/v1/`));
    const missing = ENDPOINTS.filter(([method, path, scope]) => {
      const documented = path.replace(/\/(123|whk_nope)$/, (_match, id: string) => (id === 'whk_nope' ? '/{id}' : '/{xuid}'));
      return !docs.text.includes(`${method} ${documented}`) || !docs.text.includes(`\`${scope}\``);
    });
    assert.deepEqual(missing, []);
  });

  test('each endpoint opens to its own scope and to no other', async () => {
    const wrong: string[] = [];
    for (const [method, path, scope] of ENDPOINTS) {
      const without = await service.call(method, path, { token: await makeKey(API_SCOPES.filter((entry) => entry !== scope), null, 'without'), body: method === 'POST' ? {} : undefined });
      const only = await service.call(method, path, { token: await makeKey([scope], null, 'only'), body: method === 'POST' ? {} : undefined });
      if (without.status !== 403) wrong.push(`${method} ${path} without ${scope}: ${without.status}`);
      if (only.status === 401 || only.status === 403) wrong.push(`${method} ${path} with ${scope}: ${only.status}`);
      // Keep under the account's key limit.
      const keys = (await service.call('GET', '/account/api-keys', { token: anna })).json as { id: string; name: string }[];
      for (const key of keys.filter((entry) => entry.name !== 'Site')) await service.call('DELETE', `/account/api-keys/${key.id}`, { token: anna });
    }
    assert.deepEqual(wrong, []);
  });

  test('actions reach only the key\'s servers and a player who is there; each is in the call log, reads are not', async () => {
    const island = DEMO.servers.island;
    const limited = await makeKey(['deliver.items', 'moderation', 'players.read'], [island], 'Shop');
    const item = { blueprint: '/Game/Not/In/The/Catalog.Catalog', quantity: 1 };
    const items = [{ blueprint: [...gameCatalog().items][0], quantity: 5 }];
    const before = (await calls()).length;

    const cases: [string, unknown, number, string | undefined][] = [
      ['/v1/deliveries/items', { serverId: island, xuid: online, items }, 200, undefined],
      ['/v1/deliveries/items', { serverId: DEMO.servers.scorched, xuid: online, items }, 403, "This key can't act on that server."],
      ['/v1/deliveries/items', { serverId: island, xuid: offline, items }, 409, "That player isn't on that server now."],
      ['/v1/deliveries/items', { serverId: island, xuid: online, items: [item] }, 400, `${item.blueprint} isn't an item of the game catalog.`],
      ['/v1/moderation', { serverId: island, xuid: offline, action: 'ban', reason: 'griefing' }, 200, undefined],
      ['/v1/moderation', { serverId: island, xuid: offline, action: 'kick' }, 409, "That player isn't on that server now."],
      ['/v1/moderation', { serverId: island, xuid: online, action: 'rename' }, 400, 'name is required for a rename.'],
    ];
    for (const [path, body, status, error] of cases) {
      const answer = await post(limited, path, body);
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error], [status, error], `${path} ${JSON.stringify(body)}`);
    }
    await service.call('GET', '/v1/players', { token: limited });
    const logged = (await calls()).slice(0, (await calls()).length - before).reverse();
    assert.deepEqual(logged.map((call) => [call.action, call.status, call.serverId, call.xuid]), [
      ['deliver.items', 'done', island, online],
      ['deliver.items', 'failed', island, offline],
      ['moderation.ban', 'done', island, offline],
      ['moderation.kick', 'failed', island, offline],
    ]);
  });

  test('bosses and titans are never delivered', async () => {
    const answer = await post(all, '/v1/deliveries/dinos', {
      serverId: DEMO.servers.island, xuid: online,
      dinos: [{ blueprint: '/Game/Mods/Ragnarok/Custom_Assets/Bosses/LifeLabyrinth/Bear/Direbear_LL_Character_BP.Direbear_LL_Character_BP', level: 150 }],
    });
    assert.deepEqual([answer.status, (answer.json as { error: string }).error], [400, "Bosses and titans can't be delivered."]);
  });

  test('points are given, taken and moved on the ledger; taking more than the balance is refused', async () => {
    const balance = async (xuid: string) => ((await service.call('GET', `/v1/points/${xuid}`, { token: all })).json as { points: number }).points;
    const start = await balance(online);
    assert.equal((await post(all, '/v1/points/give', { xuid: online, amount: 50, reason: 'Shop order' })).status, 200);
    assert.equal(await balance(online), start + 50);
    const tooMuch = await post(all, '/v1/points/take', { xuid: online, amount: start + 51 });
    assert.deepEqual([tooMuch.status, (tooMuch.json as { error: string }).error], [409, `The player has only ${start + 50} points.`]);
    const otherStart = await balance(offline);
    assert.equal((await post(all, '/v1/points/move', { from: online, to: offline, amount: 20 })).status, 200);
    assert.deepEqual([await balance(online), await balance(offline)], [start + 30, otherStart + 20]);
    const [last] = await calls();
    assert.deepEqual([last?.action, last?.status, last?.detail], ['points.move', 'done', `20 to XUID ${offline}`]);
  });

  test('destroying tribes stops at 5 a day for the account, whatever the key', async () => {
    const other = await makeKey(['tribes.destroy'], null, 'Other');
    const destroy = (key: string) => post(key, '/v1/tribes/destroy', { serverId: DEMO.servers.island, tribe: 'Raiders', what: 'structures' });
    const statuses: number[] = [];
    for (let i = 0; i < 6; i += 1) statuses.push((await destroy(i % 2 === 0 ? all : other)).status);
    assert.deepEqual(statuses, [200, 200, 200, 200, 200, 429]);
    assert.equal(((await destroy(all)).json as { error: string }).error, 'This account has used its 5 tribe destructions of the last 24 hours. Try again later.');
    await service.control('/clock', { advanceMs: 24 * 3_600_000 + 1000 });
    assert.equal((await destroy(all)).status, 200);
    anna = await service.signIn('anna'); // the day outlived the session
  });

  test('a key makes webhooks of its own, with the further scopes chat lines and kit claims need', async () => {
    const hooksKey = await makeKey(['webhooks'], null, 'Hooks');
    const refused = await post(hooksKey, '/v1/webhooks', { url: 'https://example.com/ark-events', events: ['chat.message'] });
    assert.deepEqual([refused.status, (refused.json as { error: string }).error], [403, 'This key needs the webhooks.chat scope for chat.message.']);
    const local = await post(hooksKey, '/v1/webhooks', { url: 'https://127.0.0.1/ark-events', events: ['player.joined'] });
    assert.equal(local.status, 400);
    const made = await post(hooksKey, '/v1/webhooks', { url: `${RECEIVER}/ark-events`, events: ['player.joined', 'points.changed'] });
    const { id, secret } = made.json as { id: string; secret: string };
    assert.match(secret, /^whsec_/);
    const own = (await service.call('GET', '/v1/webhooks', { token: hooksKey })).json as { id: string; key: string; events: string[] }[];
    assert.deepEqual(own.map((hook) => [hook.id, hook.key, hook.events]), [[id, 'Hooks', ['player.joined', 'points.changed']]]);
    assert.ok(!JSON.stringify(own).includes(secret));
    assert.deepEqual((await service.call('GET', '/v1/webhooks', { token: all })).json, [], "another key doesn't see it");
    assert.equal((await service.call('DELETE', `/v1/webhooks/${id}`, { token: all })).status, 404);
    assert.equal((await service.call('DELETE', `/v1/webhooks/${id}`, { token: hooksKey })).status, 204);
  });

  test('game events reach a webhook signed as its test event, without holding up the call that caused them', async () => {
    const made = await service.call('POST', '/account/api-webhooks', { token: anna, body: { url: `${RECEIVER}/ark-events`, events: ['points.changed', 'delivery.done'] } });
    const { secret } = made.json as { secret: string };
    received.length = 0;
    const items = [{ blueprint: [...gameCatalog().items][0], quantity: 2 }];
    assert.equal((await post(all, '/v1/deliveries/items', { serverId: DEMO.servers.island, xuid: online, items })).status, 200);
    assert.equal((await post(all, '/v1/points/give', { xuid: online, amount: 7 })).status, 200);
    assert.equal(received.length, 0, 'the calls were answered before anything was delivered');
    for (let waited = 0; received.length < 2 && waited < 15_000; waited += 100) await new Promise((resolve) => setTimeout(resolve, 100));
    const bodies = received.map((entry) => JSON.parse(entry.body) as { event: string; data: Record<string, unknown> });
    assert.deepEqual(bodies.map((body) => body.event).sort(), ['delivery.done', 'points.changed']);
    assert.deepEqual(bodies.find((body) => body.event === 'points.changed')?.data.amount, 7);
    for (const entry of received) {
      const stamp = String(entry.headers['x-quillon-timestamp']);
      assert.equal(entry.headers['x-quillon-signature'], `sha256=${createHmac('sha256', secret).update(`${stamp}.${entry.body}`).digest('hex')}`);
    }
  });
});
