import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { createClock } from '../src/clock.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { Fleet } from '../src/fleet/fleet.ts';
import { BotOrders } from '../src/fleet/bot-orders.ts';
import { agentCheck, approveMachine, registerMachine, turnMachineOff, PC_TEXTS } from '../src/pcs/machines.ts';
import { Store } from '../src/store.ts';
import { IN_MEMORY } from '../src/store/database.ts';
import { TestService, type Answer } from './harness.ts';

interface Pc {
  id: string;
  name: string;
  status: string;
  connected: boolean;
  lastSeen: string | null;
  bots: number;
  queue: { launching: string[]; waiting: string[] };
  metrics: { at: number; cpuPct: number; freeRamMB: number } | null;
}
interface AdminBot {
  id: string;
  machine: string;
  windowsUser: string;
  accountId: string | null;
  online: boolean;
}

let service: TestService;
let operator: string;

before(async () => {
  service = await TestService.start();
});
after(() => service.close());

beforeEach(async () => {
  await service.control('/reset');
  operator = await service.signIn('operator');
});

async function pcs(): Promise<Pc[]> {
  const answer = await service.call('GET', '/admin/machines', { token: operator });
  assert.equal(answer.status, 200, answer.text);
  return answer.json as Pc[];
}

async function pcNamed(name: string): Promise<Pc> {
  const found = (await pcs()).find((pc) => pc.name === name);
  assert.ok(found, `no PC ${name}`);
  return found;
}

async function botsOn(machine: string): Promise<AdminBot[]> {
  const bots = (await service.call('GET', '/admin/instances', { token: operator })).json as AdminBot[];
  return bots.filter((bot) => bot.machine === machine);
}

function act(pc: Pc, what: 'approve' | 'reject'): Promise<Answer> {
  return service.call('POST', `/admin/machines/${pc.id}/${what}`, { token: operator });
}

function change(pc: Pc, body: unknown): Promise<Answer> {
  return service.call('PATCH', `/admin/machines/${pc.id}`, { token: operator, body });
}

describe('the PC list', () => {
  test('has the fleet’s PCs with bots and launch queue, and the PCs waiting for approval', async () => {
    const list = await pcs();
    const charlie = list.find((pc) => pc.name === 'PC-CHARLIE');
    assert.deepEqual(charlie && [charlie.status, charlie.bots, charlie.queue], [
      'approved', 2, { launching: [DEMO.bots.launching], waiting: [DEMO.bots.queued] },
    ]);
    const waiting = list.filter((pc) => pc.status === 'waiting').map((pc) => [pc.name, pc.connected, pc.bots, pc.lastSeen === null]);
    assert.deepEqual(waiting, [['PC-HOTEL', false, 0, false], ['PC-INDIA', false, 0, true]]);
  });
});

describe('approval', () => {
  test('each Windows user of an approved PC becomes a connected bot in the pool', async () => {
    const hotel = await pcNamed('PC-HOTEL');
    assert.equal((await act(hotel, 'approve')).status, 204);
    const bots = await botsOn('PC-HOTEL');
    assert.deepEqual(bots.map((bot) => [bot.windowsUser, bot.accountId, bot.online]), [['bot01', null, true], ['bot02', null, true]]);
    assert.deepEqual([(await pcNamed('PC-HOTEL')).status, (await pcNamed('PC-HOTEL')).bots], ['approved', 2]);
    const audit = (await service.call('GET', '/admin/audit?limit=1', { token: operator })).json as { action: string; account: string | null; by: string }[];
    assert.deepEqual(audit.map((entry) => [entry.action, entry.account, entry.by]), [['machine.approve', null, 'operator']]);
    const again = await act(hotel, 'approve');
    assert.deepEqual([again.status, (again.json as { error: string }).error], [409, PC_TEXTS.alreadyApproved]);
  });

  test('a waiting PC turned down is removed; an approved one cannot be turned down', async () => {
    assert.equal((await act(await pcNamed('PC-INDIA'), 'reject')).status, 204);
    assert.ok(!(await pcs()).some((pc) => pc.name === 'PC-INDIA'));
    assert.equal((await act(await pcNamed('PC-ALPHA'), 'reject')).status, 409);
    assert.equal((await service.call('POST', '/admin/machines/pc_nothing/reject', { token: operator })).status, 404);
  });
});

describe('off and on', () => {
  test('turning a PC off disconnects its bots; approving turns it back on', async () => {
    const alpha = await pcNamed('PC-ALPHA');
    assert.equal((await change(alpha, { disabled: true })).status, 204);
    const off = await pcNamed('PC-ALPHA');
    assert.deepEqual([off.status, off.connected, off.metrics], ['disabled', false, null]);
    assert.ok((await botsOn('PC-ALPHA')).every((bot) => !bot.online));
    assert.equal((await change(alpha, { disabled: true })).status, 409);

    assert.equal((await act(alpha, 'approve')).status, 204);
    assert.deepEqual([(await pcNamed('PC-ALPHA')).status, (await pcNamed('PC-ALPHA')).connected], ['approved', true]);
    assert.ok((await botsOn('PC-ALPHA')).every((bot) => bot.online));
  });

  test('a waiting PC is approved or turned down, not turned off; disabled false is not how a PC comes on', async () => {
    assert.equal((await change(await pcNamed('PC-HOTEL'), { disabled: true })).status, 409);
    assert.equal((await change(await pcNamed('PC-ALPHA'), { disabled: false })).status, 400);
  });
});

describe('renaming', () => {
  test('the trimmed name is kept and the PC’s bots follow it', async () => {
    const golf = await pcNamed('PC-GOLF');
    assert.equal((await change(golf, { name: '  Rack 7  ' })).status, 204);
    assert.equal((await botsOn('Rack 7')).length, 1);
    assert.equal((await botsOn('PC-GOLF')).length, 0);
  });

  test('names are 1 to 64 characters and unique', async () => {
    const golf = await pcNamed('PC-GOLF');
    const cases: [unknown, number][] = [
      ['   ', 400],
      ['x'.repeat(65), 400],
      ['x'.repeat(64), 204],
      ['PC-ALPHA', 409],
      [42, 400],
    ];
    for (const [name, status] of cases) assert.equal((await change(golf, { name })).status, status, String(name));
  });
});

describe('agent tokens', () => {
  test('a PC turned back on lets its old token work again; turned off, the token is refused', () => {
    const store = new Store(IN_MEMORY, () => undefined);
    try {
      const clock = createClock(() => 1_000_000);
      const fleet = new Fleet(store, { publish: () => undefined }, clock);
      const deps = { store, clock, fleet, orders: new BotOrders(store, fleet, clock) };
      const { machine, token } = registerMachine(store, 'PC-NEW', ['bot01'], clock.now());
      assert.equal(agentCheck(store, token, clock.now()), 'waiting');
      approveMachine(deps, machine, 'operator');
      assert.equal(agentCheck(store, token, clock.now()), 'approved');
      turnMachineOff(deps, machine);
      assert.equal(agentCheck(store, token, clock.now()), 'refused');
      approveMachine(deps, machine, 'operator');
      assert.equal(agentCheck(store, token, clock.now()), 'approved');
      assert.equal(agentCheck(store, 'fwa_someone-else', clock.now()), 'unknown');
      assert.equal(registerMachine(store, 'PC-NEW', [], clock.now()).machine.name, 'PC-NEW-2');
    } finally {
      store.close();
    }
  });
});
