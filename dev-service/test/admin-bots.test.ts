import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { ADMIN_BOT_TEXTS } from '../src/routes/admin-bots.ts';
import { openLiveAs, TestService, type Answer } from './harness.ts';

interface AdminBot {
  id: string;
  windowsUser: string;
  machine: string;
  accountId: string | null;
  account: string | null;
  serverId: string | null;
  server: string | null;
  serverStatus: string | null;
  state: string;
  online: boolean;
  autoJoin: boolean;
  live: { state: string; spawn: string | null };
}
interface BotEvent {
  id: string;
  kind: string;
  detail: string;
  by: string;
}
interface Audit {
  action: string;
  detail: string;
  by: string;
}

let service: TestService;
let operator: string;
let anna: string;

before(async () => {
  service = await TestService.start();
});
after(() => service.close());

beforeEach(async () => {
  await service.control('/reset');
  await service.control('/orders', { paused: true, stepMs: null });
  operator = await service.signIn('operator');
  anna = await service.signIn('anna');
});

async function board(): Promise<AdminBot[]> {
  const answer = await service.call('GET', '/admin/instances', { token: operator });
  assert.equal(answer.status, 200, answer.text);
  return answer.json as AdminBot[];
}

async function botOnBoard(id: string): Promise<AdminBot> {
  const found = (await board()).find((bot) => bot.id === id);
  assert.ok(found, `no bot ${id} on the board`);
  return found;
}

function patch(id: string, body: unknown): Promise<Answer> {
  return service.call('PATCH', `/admin/instances/${id}`, { token: operator, body });
}

async function annasBotIds(): Promise<string[]> {
  const answer = await service.call('GET', '/account/overview', { token: anna });
  return (answer.json as { bots: { id: string }[] }).bots.map((bot) => bot.id);
}

async function annasAudit(): Promise<Audit[]> {
  return (await service.call('GET', '/account/audit?limit=10', { token: anna })).json as Audit[];
}

describe('the bot board', () => {
  test('lists every bot of the service with its customer, server and PC', async () => {
    const bots = await board();
    assert.ok(bots.length >= Object.keys(DEMO.bots).length);
    const running = bots.find((bot) => bot.id === DEMO.bots.running);
    assert.deepEqual(
      running && { account: running.account, server: running.server, serverStatus: running.serverStatus, machine: running.machine, user: running.windowsUser },
      { account: 'Ragnarok Rising', server: 'The Island PvE', serverStatus: 'started', machine: 'PC-ALPHA', user: 'bot01' },
    );
    const pool = bots.find((bot) => bot.id === DEMO.bots.pool);
    assert.deepEqual(pool && [pool.accountId, pool.account, pool.serverId, pool.server], [null, null, null, null]);
  });

  test("a customer's servers say which bot is on them and which are not on Nitrado", async () => {
    const answer = await service.call('GET', `/admin/accounts/${DEMO.accounts.main}/servers`, { token: operator });
    const servers = answer.json as { id: string; instances: { id: string }[]; nitradoServiceId: string; nitradoStatus: string }[];
    const island = servers.find((server) => server.id === DEMO.servers.island);
    const center = servers.find((server) => server.id === DEMO.servers.center);
    assert.deepEqual(island?.instances, [{ id: DEMO.bots.running }]);
    assert.equal(island?.nitradoServiceId, '13370001');
    assert.deepEqual([center?.nitradoServiceId, center?.nitradoStatus], ['', '']);
    assert.equal((await service.call('GET', '/admin/accounts/acc_nothing/servers', { token: operator })).status, 404);
  });
});

describe('giving bots to customers', () => {
  test('a pool bot given to a customer reaches their live feed, bot list, activity and audit', async () => {
    const feed = await openLiveAs(service, anna);
    try {
      assert.equal((await patch(DEMO.bots.pool, { accountId: DEMO.accounts.main })).status, 204);
      await feed.next((message) => JSON.stringify(message).includes(DEMO.bots.pool));
    } finally {
      feed.close();
    }
    assert.ok((await annasBotIds()).includes(DEMO.bots.pool));
    const bot = await botOnBoard(DEMO.bots.pool);
    assert.deepEqual([bot.accountId, bot.account], [DEMO.accounts.main, 'Ragnarok Rising']);
    const events = (await service.call('GET', `/admin/instances/${DEMO.bots.pool}/events`, { token: operator })).json as BotEvent[];
    assert.deepEqual(events[0] && [events[0].kind, events[0].detail, events[0].by], ['assigned', 'was given to Ragnarok Rising', 'operator']);
    const audit = (await annasAudit())[0];
    assert.deepEqual(audit && [audit.action, audit.by], ['bot.assign', 'operator']);
  });

  test('taking a bot back stops it, takes it off its server and out of the customer list', async () => {
    assert.equal((await patch(DEMO.bots.running, { accountId: null })).status, 204);
    const bot = await botOnBoard(DEMO.bots.running);
    assert.deepEqual([bot.accountId, bot.serverId, bot.autoJoin, bot.state], [null, null, false, 'stopping']);
    assert.ok(!(await annasBotIds()).includes(DEMO.bots.running));
    assert.equal((await annasAudit())[0]?.action, 'bot.assign');
  });

  test('a server is chosen among the customer’s own, free and on Nitrado', async () => {
    const cases: { body: unknown; status: number; text?: string }[] = [
      { body: { serverId: DEMO.servers.oldTribe }, status: 400, text: ADMIN_BOT_TEXTS.unknownServer },
      { body: { serverId: DEMO.servers.island }, status: 409 },
      { body: { serverId: DEMO.servers.homeLab }, status: 409 },
      { body: { serverId: DEMO.servers.lostIsland }, status: 204 },
      { body: { accountId: DEMO.accounts.main, serverId: null }, status: 204 },
    ];
    for (const { body, status, text } of cases) {
      const answer = await patch(DEMO.bots.idle, body);
      assert.equal(answer.status, status, `${JSON.stringify(body)}: ${answer.text}`);
      if (text) assert.equal((answer.json as { error: string }).error, text);
    }
    assert.equal((await botOnBoard(DEMO.bots.idle)).serverId, null);
    assert.deepEqual((await annasAudit()).slice(0, 2).map((entry) => entry.action), ['bot.move', 'bot.move']);
  });

  test('a bot in the pool has no server, auto-join or controls until it has a customer', async () => {
    const calls = [
      () => patch(DEMO.bots.pool, { serverId: DEMO.servers.lostIsland }),
      () => patch(DEMO.bots.pool, { autoJoin: true }),
      () => service.call('POST', `/admin/instances/${DEMO.bots.pool}/control`, { token: operator, body: { action: 'start' } }),
    ];
    for (const call of calls) {
      const answer = await call();
      assert.deepEqual([answer.status, (answer.json as { error: string }).error], [409, ADMIN_BOT_TEXTS.inPool]);
    }
  });

  test('unknown customers, bots and empty changes are refused', async () => {
    assert.equal((await patch(DEMO.bots.pool, { accountId: 'acc_nothing' })).status, 400);
    assert.equal((await patch('nope', { accountId: null })).status, 404);
    assert.equal((await patch(DEMO.bots.pool, {})).status, 400);
    assert.equal((await patch(DEMO.bots.pool, { autoJoin: 'yes' })).status, 400);
  });
});

describe('operator controls', () => {
  test('restart works in any state while the bot has a server and its PC is connected', async () => {
    const restart = (id: string) =>
      service.call('POST', `/admin/instances/${id}/control`, { token: operator, body: { action: 'restart' } });
    assert.equal((await restart(DEMO.bots.queued)).status, 204);
    assert.equal((await botOnBoard(DEMO.bots.queued)).state, 'stopping');
    assert.equal((await restart(DEMO.bots.offline)).status, 409);
    assert.equal((await restart(DEMO.bots.idle)).status, 409);
    assert.equal((await annasAudit())[0]?.action, 'bot.control');
  });

  test('auto-join switches like on the bots page and is audited', async () => {
    assert.equal((await patch(DEMO.bots.running, { autoJoin: false })).status, 204);
    assert.equal((await botOnBoard(DEMO.bots.running)).autoJoin, false);
    assert.equal((await annasAudit())[0]?.detail, `Turned auto-join off for bot ${DEMO.bots.running.slice(-6)}`);
  });
});

describe('a bot’s log', () => {
  test('reads page by page, newest first, across the customers it had', async () => {
    // Give and take back twice: four "assigned" events in the pool and the account.
    for (const accountId of [DEMO.accounts.main, null, DEMO.accounts.main, null]) await patch(DEMO.bots.pool, { accountId });
    const page = async (query: string) =>
      (await service.call('GET', `/admin/instances/${DEMO.bots.pool}/events${query}`, { token: operator })).json as BotEvent[];
    const first = await page('?limit=3');
    assert.equal(first.length, 3);
    assert.equal(first[0]?.detail, 'was taken back into the pool');
    const older = await page(`?limit=3&before=${first[2]?.id ?? ''}`);
    assert.deepEqual(older.map((event) => event.detail), ['was given to Ragnarok Rising']);
    assert.deepEqual(await page(`?before=${older[0]?.id ?? ''}`), []);
    assert.deepEqual(await page('?before=act_unknown'), []);
    assert.equal((await service.call('GET', `/admin/instances/${DEMO.bots.pool}/events?limit=101`, { token: operator })).status, 400);
  });
});
