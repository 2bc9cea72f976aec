import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService } from './harness.ts';

interface Delivery {
  headers: IncomingHttpHeaders;
  body: string;
}

/** A local receiver: answers 204, or a redirect on /moved. */
async function receiver(): Promise<{ origin: string; deliveries: Delivery[]; close(): Promise<void> }> {
  const deliveries: Delivery[] = [];
  const server: Server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString()));
    req.on('end', () => {
      deliveries.push({ headers: req.headers, body });
      if (req.url === '/moved') res.writeHead(302, { location: 'http://169.254.169.254/' });
      else res.writeHead(204);
      res.end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { origin: `http://127.0.0.1:${port}`, deliveries, close: () => new Promise((resolve) => server.close(() => resolve())) };
}

describe('API keys, webhooks and /v1', () => {
  let service: TestService;
  let hooks: Awaited<ReturnType<typeof receiver>>;
  let anna: string;

  before(async () => {
    hooks = await receiver();
    service = await TestService.start({ report: () => undefined, webhookTestReceiver: hooks.origin });
    anna = await service.signIn('anna');
  });
  after(async () => {
    await service.close();
    await hooks.close();
  });

  const makeKey = async (body: Record<string, unknown>) => {
    const answer = await service.call('POST', '/account/api-keys', { token: anna, body: { name: 'Bot', scopes: [], serverIds: null, ipAllow: null, ...body } });
    return answer.json as { key: { id: string; prefix: string }; token: string; error?: string };
  };

  test('a key is shown once, kept only as a hash, and works on /v1 only within its scopes and servers', async () => {
    const made = await makeKey({ scopes: ['server.chat', 'players.read'], serverIds: [DEMO.servers.island] });
    assert.match(made.token, /^fak_/);
    assert.ok(made.token.startsWith(made.key.prefix));
    const list = await service.call('GET', '/account/api-keys', { token: anna });
    assert.ok(!list.text.includes(made.token));

    const servers = await service.call('GET', '/v1/servers', { token: made.token });
    assert.deepEqual((servers.json as { id: string }[]).map((server) => server.id), [DEMO.servers.island]);
    const broadcast = (serverId: string) => service.call('POST', '/v1/broadcast', { token: made.token, body: { serverId, message: 'Hello' } });
    assert.equal((await broadcast(DEMO.servers.island)).status, 200);
    assert.equal((await broadcast(DEMO.servers.scorched)).status, 403);
    const calls = (await service.call('GET', '/account/api-calls?limit=50', { token: anna })).json as { action: string; key: string; serverId: string }[];
    assert.deepEqual(calls.map((call) => [call.action, call.key, call.serverId]), [['server.broadcast', 'Bot', DEMO.servers.island]]);

    // Keys never open the app's interface, sessions never /v1.
    assert.equal((await service.call('GET', '/account/overview', { token: made.token })).status, 401);
    assert.equal((await service.call('GET', '/v1/servers', { token: anna })).status, 401);
    assert.equal((await service.call('POST', '/auth/session', { body: { username: 'anna', token: made.token } })).status, 401);

    const last = ((await service.call('GET', '/account/api-keys', { token: anna })).json as { id: string; lastUsedAt: string | null }[]).find((key) => key.id === made.key.id);
    assert.ok(last?.lastUsedAt);
    await service.call('PATCH', `/account/api-keys/${made.key.id}`, { token: anna, body: { disabled: true } });
    assert.equal((await service.call('GET', '/v1/servers', { token: made.token })).status, 403);
    await service.call('PATCH', `/account/api-keys/${made.key.id}`, { token: anna, body: { name: 'Bot', scopes: ['players.read'], serverIds: null, ipAllow: ['203.0.113.7'] } });
    await service.call('PATCH', `/account/api-keys/${made.key.id}`, { token: anna, body: { disabled: false } });
    assert.equal((await service.call('GET', '/v1/servers', { token: made.token })).status, 403, 'not from an allowed address');
    assert.equal((await service.call('DELETE', `/account/api-keys/${made.key.id}`, { token: anna })).status, 204);
    assert.equal((await service.call('GET', '/v1/servers', { token: made.token })).status, 401);
  });

  test('key fields are checked', async () => {
    const cases: [Record<string, unknown>, string][] = [
      [{ name: '  ' }, 'name must not be empty.'],
      [{ scopes: ['console'] }, `scopes[0] must be one of: players.read, deliver.items, deliver.dinos, deliver.kits, points.read, points.write, players.manage, dinos.manage, moderation, server.chat, server.manage, tribes.manage, events.run, webhooks, webhooks.chat, webhooks.kits, players.destructive, tribes.destroy, players.creative.`],
      [{ serverIds: [] }, 'Pick at least one server, or all servers.'],
      [{ serverIds: [DEMO.servers.oldTribe] }, "One of the servers isn't on this account."],
      [{ ipAllow: ['my-site'] }, 'Each allowed address must be an IP address.'],
    ];
    for (const [body, error] of cases) assert.equal((await makeKey(body)).error, error, JSON.stringify(body));
  });

  test('the call log refuses a limit that is no whole number in range', async () => {
    for (const limit of ['1.5', '0', '201', '-1', 'abc', '1e2']) {
      const answer = await service.call('GET', `/account/api-calls?limit=${limit}`, { token: anna });
      assert.deepEqual([answer.status, (answer.json as { error: string }).error], [400, 'limit must be a whole number from 1 to 200.'], limit);
    }
    assert.equal((await service.call('GET', '/account/api-calls?limit=200', { token: anna })).status, 200);
  });

  test('webhook addresses that are refused', async () => {
    const cases: [string, string][] = [
      ['http://example.com/ark-events', 'Webhook addresses must start with https://.'],
      ['https://127.0.0.1/ark-events', "That address points to a private or local network, which webhooks can't reach."],
      ['https://10.1.2.3/ark-events', "That address points to a private or local network, which webhooks can't reach."],
      ['https://169.254.169.254/latest/meta-data', "That address points to a private or local network, which webhooks can't reach."],
      ['https://[::1]/ark-events', "That address points to a private or local network, which webhooks can't reach."],
      ['https://[::ffff:192.168.1.1]/x', "That address points to a private or local network, which webhooks can't reach."],
      ['https://localhost/ark-events', "That address points to a private or local network, which webhooks can't reach."],
      ['https://user:pw@example.com/x', "Webhook addresses can't hold a user name or password."],
      ['not an address', "That isn't a web address."],
    ];
    for (const [url, error] of cases) {
      const answer = await service.call('POST', '/account/api-webhooks', { token: anna, body: { url, events: ['player.joined'] } });
      assert.deepEqual([answer.status, (answer.json as { error: string }).error], [400, error], url);
    }
  });

  test('a delivery is signed over the time stamp and body; a redirect is not followed', async () => {
    const made = await service.call('POST', '/account/api-webhooks', { token: anna, body: { url: `${hooks.origin}/ark-events`, events: ['player.joined'] } });
    const { secret } = made.json as { secret: string };
    assert.match(secret, /^whsec_/);
    const listed = await service.call('GET', '/account/api-webhooks', { token: anna });
    assert.ok(!listed.text.includes(secret));
    const [hook] = listed.json as { id: string }[];
    assert.ok(hook);
    assert.equal((await service.call('POST', `/account/api-webhooks/${hook.id}/test`, { token: anna })).status, 204);
    const delivery = hooks.deliveries.at(-1);
    assert.ok(delivery);
    const stamp = String(delivery.headers['x-quillon-timestamp']);
    const expected = `sha256=${createHmac('sha256', secret).update(`${stamp}.${delivery.body}`).digest('hex')}`;
    assert.equal(delivery.headers['x-quillon-signature'], expected);
    assert.equal((JSON.parse(delivery.body) as { event: string }).event, 'test');

    await service.call('POST', '/account/api-webhooks', { token: anna, body: { url: `${hooks.origin}/moved`, events: ['player.left'] } });
    const moved = ((await service.call('GET', '/account/api-webhooks', { token: anna })).json as { id: string; url: string }[]).find((entry) => entry.url.endsWith('/moved'));
    const count = hooks.deliveries.length;
    const answer = await service.call('POST', `/account/api-webhooks/${moved?.id ?? ''}/test`, { token: anna });
    assert.deepEqual([answer.status, (answer.json as { error: string }).error], [502, 'The address answered a redirect (302); redirects are not followed.']);
    assert.equal(hooks.deliveries.length, count + 1, 'the redirect target is never asked');
  });
});

describe("a key's last use", () => {
  let service: TestService;
  let anna: string;
  let now = Date.parse('2026-06-01T12:00:00Z');

  before(async () => {
    service = await TestService.start({ report: () => undefined, now: () => now });
    anna = await service.signIn('anna');
  });
  after(() => service.close());

  test('is kept to the minute, so a script polling /v1 does not write on every call', async () => {
    const made = (await service.call('POST', '/account/api-keys', { token: anna, body: { name: 'Poller', scopes: ['players.read'], serverIds: null, ipAllow: null } })).json as { key: { id: string }; token: string };
    const lastUse = async () => ((await service.call('GET', '/account/api-keys', { token: anna })).json as { id: string; lastUsedAt: string | null }[]).find((key) => key.id === made.key.id)?.lastUsedAt;
    const start = now;
    const cases: [string, number, number][] = [
      ['first call', 0, 0],
      ['30 s later', 30_000, 0],
      ['59 s after the noted use', 59_000, 0],
      ['a minute after it', 60_000, 60_000],
      ['a second after that', 61_000, 60_000],
    ];
    for (const [name, at, noted] of cases) {
      now = start + at;
      assert.equal((await service.call('GET', '/v1/servers', { token: made.token })).status, 200, name);
      assert.equal(await lastUse(), new Date(start + noted).toISOString(), name);
    }
  });
});
