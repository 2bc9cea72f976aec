import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { demoNitradoTokens, NITRADO_REFUSAL } from '../src/nitrado/nitrado-stand-in.ts';
import { SecretBox } from '../src/secrets/secret-box.ts';
import { TestService } from './harness.ts';

interface Link {
  id: string;
  label: string;
  last4: string;
  createdAt: string;
}
interface ServerRow {
  id: string;
  name: string;
  nitradoServiceId: number | null;
  nitradoStatus: string | null;
}

describe('Nitrado links', () => {
  let service: TestService;
  let anna: string;
  const tokens = Object.fromEntries(demoNitradoTokens(7).map((entry) => [entry.label, entry.token]));

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    anna = await service.signIn('anna');
  });
  after(() => service.close());

  const servers = async () => ((await service.call('GET', '/account/overview', { token: anna })).json as { servers: ServerRow[] }).servers;
  const link = (label: string, token: string) => service.call('POST', '/account/nitrado', { token: anna, body: { label, token } });

  test('linking adds the token’s new servers and updates changed ones; only the last 4 characters ever come back', async () => {
    const before = (await servers()).length;
    const main = await link(' Main ', `  ${tokens.main ?? ''} `);
    assert.deepEqual([main.status, main.json], [200, { added: 1 }]);
    const side = await link('Side', tokens.side ?? '');
    assert.deepEqual(side.json, { added: 3 });
    assert.equal((await servers()).length, before + 4);
    const list = await service.call('GET', '/account/nitrado', { token: anna });
    const links = list.json as Link[];
    assert.deepEqual(links.map((entry) => [entry.label, entry.last4]), [['Main', tokens.main?.slice(-4)], ['Side', tokens.side?.slice(-4)]]);
    for (const token of Object.values(tokens)) assert.ok(!list.text.includes(token.slice(0, 12)));
  });

  test('refused and malformed tokens', async () => {
    const cases: [Record<string, unknown>, number, string][] = [
      [{ label: 'X', token: 'nlt_thisIsNotAToken12345' }, 400, NITRADO_REFUSAL],
      [{ label: 'X', token: 'short' }, 400, 'A Nitrado long-life token is at least 20 characters.'],
      [{ label: '  ', token: tokens.empty }, 400, 'label must not be empty.'],
      [{ label: 'x'.repeat(65), token: tokens.empty }, 400, 'label must be at most 64 characters.'],
    ];
    for (const [body, status, error] of cases) {
      const answer = await service.call('POST', '/account/nitrado', { token: anna, body });
      assert.deepEqual([answer.status, (answer.json as { error: string }).error], [status, error]);
    }
  });

  test('refresh after a link finds nothing new; removal keeps the servers and is recorded', async () => {
    const links = (await service.call('GET', '/account/nitrado', { token: anna })).json as Link[];
    const main = links.find((entry) => entry.label === 'Main');
    assert.ok(main);
    assert.deepEqual((await service.call('POST', `/account/nitrado/${main.id}/sync`, { token: anna })).json, { added: 0, updated: 0 });
    const count = (await servers()).length;
    assert.equal((await service.call('DELETE', `/account/nitrado/${main.id}`, { token: anna })).status, 204);
    assert.equal((await servers()).length, count);
    assert.equal((await service.call('POST', `/account/nitrado/${main.id}/sync`, { token: anna })).status, 404);
    const changes = (await service.call('GET', '/account/audit?limit=10', { token: anna })).json as { action: string }[];
    assert.deepEqual(changes.slice(0, 3).map((change) => change.action), ['nitrado.delete', 'nitrado.add', 'nitrado.add']);
  });

  test('only the owner, and only on the own account', async () => {
    const ben = await service.signIn('ben');
    const dana = await service.signIn('anna');
    for (const [method, path] of [['GET', '/account/nitrado'], ['POST', '/account/nitrado'], ['DELETE', '/account/nitrado/ntl_x']] as const) {
      assert.equal((await service.call(method, path, { token: ben, body: method === 'GET' ? undefined : {} })).status, 403, `${method} ${path}`);
    }
    assert.equal((await service.call('DELETE', '/account/nitrado/ntl_nope', { token: dana })).status, 404);
  });
});

describe('sealed secrets', () => {
  test('open answers the sealed text, and null for another key or a changed text', () => {
    const box = new SecretBox(Buffer.alloc(32, 1));
    const sealed = box.seal('nlt_secret');
    assert.notEqual(sealed, box.seal('nlt_secret'), 'a fresh nonce each time');
    assert.ok(!sealed.includes('nlt_secret'));
    assert.equal(box.open(sealed), 'nlt_secret');
    assert.equal(new SecretBox(Buffer.alloc(32, 2)).open(sealed), null);
    const parts = sealed.split('.');
    parts[3] = `A${(parts[3] ?? '').slice(1)}`;
    assert.equal(box.open(parts.join('.')), parts.join('.') === sealed ? 'nlt_secret' : null);
  });
});

describe('game server sync', () => {
  test('a server that left the token since its last read is marked missing, once', async () => {
    const { Store } = await import('../src/store.ts');
    const { applyGameServers } = await import('../src/nitrado/game-server-sync.ts');
    const store = new Store();
    store.saveAccount({ id: 'acc_1', name: 'A', plan: 'p', planEndsAt: null, maxInstances: 1, maxUsers: 1, disabled: false, crashesHourly: [], uptimeDaily: [] });
    const game = (serviceId: number, status = 'started') => ({ serviceId, name: `S${serviceId}`, map: 'TheIsland', status });
    assert.deepEqual(applyGameServers(store, 'acc_1', [game(1), game(2)], []), { added: 2, updated: 0 });
    assert.deepEqual(applyGameServers(store, 'acc_1', [game(1, 'stopped'), game(3)], [1, 2]), { added: 1, updated: 2 });
    assert.deepEqual(applyGameServers(store, 'acc_1', [game(1, 'stopped'), game(3)], [1, 2, 3]), { added: 0, updated: 0 });
    const statuses = store.serversOf('acc_1').map((server) => [server.nitradoServiceId, server.nitradoStatus]);
    assert.deepEqual(statuses, [[1, 'stopped'], [2, 'missing'], [3, 'started']]);
    store.close();
  });
});
