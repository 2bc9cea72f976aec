import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createClock } from '../src/clock.ts';
import { DEMO, demoSignInsFor, demoTokenHashes, loadDemoData } from '../src/demo/demo-data.ts';
import { seedHistoryVolumes } from '../src/demo/demo-history.ts';
import { DELIVERY_STEP_MS, RequestDeliveries } from '../src/simulation/requests-simulator.ts';
import { Store } from '../src/store.ts';
import { TestService } from './harness.ts';

interface FeedRecord {
  id: string;
  at: string;
  player: { name: string; tribe: string } | null;
  command: string;
  kit: string;
  serverId: string | null;
  status: string;
  total: number;
  done: number;
  detail: string | null;
  rawDetail: string | null;
}

describe('requests feed', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  const made: FeedRecord[] = [];

  const feed = async (user: string, query = '') => {
    const answer = await service.call('GET', `/account/requests${query}`, { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as FeedRecord[];
  };
  const ask = async (body: Record<string, unknown>) => (await service.control('/requests', body)) as FeedRecord;

  before(async () => {
    // A still clock, so only the test moves it.
    const start = Date.parse('2026-03-01T12:00:00Z');
    ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay', 'operator'], { report: () => undefined, now: () => start }));
    const none = await service.call('POST', '/account/users', { token: tokens.anna, body: { username: 'nosy', permissions: [], serverIds: null } });
    const signIn = await service.call('POST', '/auth/session', { body: { username: 'nosy', token: (none.json as { token: string }).token } });
    tokens.nosy = (signIn.json as { session: string }).session;
    // Thirty requests spread over three servers, oldest first.
    const servers = [DEMO.servers.island, DEMO.servers.scorched, DEMO.servers.ragnarok];
    for (let i = 0; i < 30; i += 1) made.push(await ask({ serverId: servers[i % 3], command: i % 2 ? 'tp' : 'points', kit: i % 2 ? 'Volcano' : '' }));
  });
  after(() => service.close());

  test('newest first, 25 by default, limit and before page through the rest', async () => {
    const newestFirst = made.map((record) => record.id).reverse();
    assert.deepEqual((await feed('anna')).map((record) => record.id), newestFirst.slice(0, 25));
    assert.deepEqual((await feed('anna', '?limit=10')).map((record) => record.id), newestFirst.slice(0, 10));
    assert.deepEqual((await feed('anna', `?limit=10&before=${newestFirst[9]}`)).map((record) => record.id), newestFirst.slice(10, 20));
    assert.deepEqual(await feed('anna', `?before=${newestFirst[29]}`), []);
  });

  test('a user limited to some servers gets only their requests', async () => {
    const cases: [string, readonly string[] | null][] = [
      ['anna', null],
      ['ben', [DEMO.servers.island, DEMO.servers.scorched]],
      ['fay', [DEMO.servers.island]],
    ];
    for (const [user, scope] of cases) {
      const rows = await feed(user, '?limit=100');
      const expected = made.filter((record) => scope === null || scope.includes(record.serverId ?? ''));
      assert.deepEqual(rows.map((record) => record.id).sort(), expected.map((record) => record.id).sort(), user);
    }
  });

  test('refusals and bad queries', async () => {
    const cases: [string, string, number][] = [
      ['operator', '', 403],
      ['nosy', '', 403],
      ['anna', '?limit=0', 400],
      ['anna', '?limit=101', 400],
      ['anna', '?limit=ten', 400],
      ['anna', "?before=' OR 1=1 --", 400],
      ['anna', '?before=req_zzzzzz', 400],
    ];
    for (const [user, query, status] of cases) {
      const answer = await service.call('GET', `/account/requests${query}`, { token: tokens[user] });
      assert.equal(answer.status, status, `${user} ${query}: ${answer.text}`);
      assert.ok((answer.json as { error?: string }).error, query);
    }
    assert.equal((await service.call('GET', '/account/requests')).status, 401);
  });

  test("a kit's dinos arrive one per step on the service's clock; the log gets the request once it ends", async () => {
    const kit = await ask({ serverId: DEMO.servers.island, command: 'kit', kit: 'Tamer <b>', total: 3 });
    assert.deepEqual([kit.status, kit.done, kit.total], ['delivering', 0, 3]);
    const steps: [number, string, number][] = [
      [DELIVERY_STEP_MS - 1, 'delivering', 0],
      [1, 'delivering', 1],
      [DELIVERY_STEP_MS, 'delivering', 2],
      [5 * DELIVERY_STEP_MS, 'done', 3],
    ];
    const logged = async () => {
      const page = (await service.call('GET', '/account/logs?types=request&limit=5', { token: tokens.anna })).json as { rows: { data: { name: string; status: string; done: number } }[] };
      return page.rows.filter((row) => row.data.name === 'Tamer <b>');
    };
    for (const [advanceMs, status, done] of steps) {
      assert.deepEqual(await logged(), [], 'not in the log while it runs');
      await service.control('/clock', { advanceMs });
      await service.control('/requests/deliver');
      const shown = (await feed('fay')).find((record) => record.id === kit.id);
      assert.deepEqual([shown?.status, shown?.done, shown?.total], [status, done, 3], `after ${advanceMs} ms`);
    }
    assert.deepEqual((await logged()).map((row) => [row.data.status, row.data.done]), [['done', 3]]);
    assert.equal(((await service.control('/requests/deliver')) as { changed: number }).changed, 0);
  });

  test('a refused claim fails at once with its reason; a request without a player carries none', async () => {
    const refused = await ask({ serverId: DEMO.servers.island, command: 'kit', kit: 'VIP', total: 2, refusal: 'This kit is still on cooldown.' });
    assert.deepEqual([refused.status, refused.detail, refused.done, refused.player], ['failed', 'This kit is still on cooldown.', 0, null]);
    const top = await ask({ serverId: DEMO.servers.island, command: 'top' });
    assert.deepEqual([top.status, top.kit, top.total], ['done', '', 0]);
  });
});

test('the demo feed is seeded with deliveries still on their way, which the delivery steps finish', () => {
  const store = new Store();
  const clock = createClock(() => Date.parse('2026-03-01T12:00:00Z'));
  const accountId = DEMO.accounts.main;
  store.transaction(() => {
    loadDemoData(store, clock.now(), demoTokenHashes(demoSignInsFor(1)), {});
    seedHistoryVolumes(store, accountId, clock.now(), { players: 40, logEntries: 0, ledgerEntries: 0, requests: 60 });
  });
  const latest = store.requests.latest({ accountId, scope: null, limit: 25, before: null }) ?? [];
  assert.equal(latest.length, 25);
  assert.ok(latest.every((record, index) => index === 0 || (latest[index - 1]?.at ?? 0) >= record.at));
  const open = store.requests.openRequests();
  assert.ok(open.length >= 3 && open.every((record) => record.command === 'kit' || record.command === 'tp'));
  clock.advance(10 * DELIVERY_STEP_MS);
  assert.equal(new RequestDeliveries(store, clock).tick(), open.length);
  assert.deepEqual(store.requests.openRequests(), []);
  const logged = store.logs.counts({ accountId, types: ['request'], scope: null }).request;
  assert.equal(logged, 60);
  store.close();
});
