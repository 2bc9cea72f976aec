import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService, openLive, openLiveAs } from './harness.ts';

const HOUR = 60 * 60 * 1000;

let service: TestService;

before(async () => {
  service = await TestService.start();
});
after(() => service.close());
beforeEach(() => service.control('/reset'));

const isDelta = (message: unknown): boolean => (message as { t?: string }).t === 'delta';

describe('live feed handshake', () => {
  test('answers with "quillon" and sends "ready"', async () => {
    const token = await service.signIn('anna');
    const outcome = await openLive(service.url, ['quillon', `session.${token}`], { origin: 'quillon://app' });
    assert.equal(outcome.kind, 'open');
    if (outcome.kind !== 'open') return;
    assert.equal(outcome.socket.socket.protocol, 'quillon');
    assert.deepEqual(await outcome.socket.next(() => true), { t: 'ready' });
    outcome.socket.close();
  });

  test('refuses a missing or wrong token, a missing "quillon" and other origins', async () => {
    const token = await service.signIn('anna');
    const cases: { name: string; protocols: string[]; origin?: string; status: number }[] = [
      { name: 'no subprotocols', protocols: [], status: 400 },
      { name: 'no session token', protocols: ['quillon'], status: 401 },
      { name: 'unknown token', protocols: ['quillon', 'session.fws_madeup'], status: 401 },
      { name: 'empty token', protocols: ['quillon', 'session.'], status: 401 },
      { name: 'user token instead of a session', protocols: ['quillon', `session.${service.tokenOf('anna')}`], status: 401 },
      { name: 'no "quillon"', protocols: [`session.${token}`], status: 400 },
      { name: 'another origin', protocols: ['quillon', `session.${token}`], origin: 'https://evil.example', status: 403 },
    ];
    for (const want of cases) {
      const outcome = await openLive(service.url, want.protocols, want.origin ? { origin: want.origin } : {});
      assert.equal(outcome.kind, 'refused', want.name);
      if (outcome.kind === 'refused') {
        assert.equal(outcome.status, want.status, want.name);
        assert.equal(typeof (JSON.parse(outcome.body) as { error: unknown }).error, 'string', want.name);
      }
    }
  });

  test('lets a known session that may no longer be used in only to close it with 4001 and the reason', async () => {
    const token = await service.signIn('anna');
    await service.control('/users/anna', { disabled: true });
    const client = await openLiveAs(service, token);
    assert.deepEqual(await client.closed, { code: 4001, reason: 'user disabled' });
    assert.deepEqual(client.messages, [], 'no "ready" for a session that has ended');
  });
});

describe('deltas', () => {
  test('carry only what changed, to the people of the bot\'s account and to operators', async () => {
    // Another account's owner must not see this account's bots.
    await service.control(`/accounts/${DEMO.accounts.planEnded}`, { planEnded: false });
    const owner = await openLiveAs(service, await service.signIn('anna'));
    const scoped = await openLiveAs(service, await service.signIn('ben'));
    const operator = await openLiveAs(service, await service.signIn('operator'));
    const stranger = await openLiveAs(service, await service.signIn('dana'));
    for (const client of [owner, scoped, operator, stranger]) await client.next(() => true);

    await service.control(`/bots/${DEMO.bots.running}`, { state: 'crashed', playerCount: null, detail: 'Gone' });
    const expected = {
      t: 'delta',
      instances: { [DEMO.bots.running]: { sections: { instance: { state: 'crashed', playerCount: null, detail: 'Gone' } } } },
    };
    for (const client of [owner, scoped, operator]) assert.deepEqual(await client.next(isDelta), expected);

    await service.control(`/bots/${DEMO.bots.planEnded}`, { online: false, serverId: null });
    assert.deepEqual(await stranger.next(isDelta), {
      t: 'delta',
      instances: { [DEMO.bots.planEnded]: { online: false, serverId: null } },
    });
    assert.equal(stranger.messages.filter(isDelta).length, 1, 'the other account\'s change never reached it');
    for (const client of [owner, scoped, operator, stranger]) client.close();
  });

  test('a change that changes nothing sends nothing', async () => {
    const client = await openLiveAs(service, await service.signIn('anna'));
    await client.next(() => true);
    const answer = (await service.control(`/bots/${DEMO.bots.running}`, { state: 'running', online: true })) as {
      delta: unknown;
    };
    assert.equal(answer.delta, null);
    await service.control(`/bots/${DEMO.bots.queued}`, { state: 'launching' });
    const [first] = client.messages.filter(isDelta) as { instances: Record<string, unknown> }[];
    assert.deepEqual(Object.keys(first?.instances ?? {}), [DEMO.bots.queued]);
    client.close();
  });
});

describe('sign-out on the feed', () => {
  test('closes with 4001 and the reason code as soon as the session ends', async () => {
    const cases: { reason: string; act: (token: string) => Promise<unknown> }[] = [
      { reason: 'revoked', act: (token) => service.control('/sessions/revoke', { session: token }) },
      { reason: 'signed out', act: (token) => service.call('POST', '/auth/logout', { token }) },
      { reason: 'user disabled', act: () => service.control('/users/anna', { disabled: true }) },
      { reason: 'account disabled', act: () => service.control(`/accounts/${DEMO.accounts.main}`, { disabled: true }) },
      { reason: 'plan expired', act: () => service.control(`/accounts/${DEMO.accounts.main}`, { planEnded: true }) },
      { reason: 'expired', act: () => service.control('/clock', { advanceMs: 12 * HOUR }) },
    ];
    for (const want of cases) {
      await service.control('/reset');
      const token = await service.signIn('anna');
      const client = await openLiveAs(service, token);
      await client.next(() => true);
      await want.act(token);
      assert.deepEqual(await client.closed, { code: 4001, reason: want.reason });
    }
  });

  test('a token refresh keeps the feed open', async () => {
    const token = await service.signIn('anna');
    const client = await openLiveAs(service, token);
    await client.next(() => true);
    assert.equal((await service.call('POST', '/auth/refresh', { token })).status, 200);
    await service.control('/clock', { advanceMs: 5 * 60 * 1000 });
    await service.control(`/bots/${DEMO.bots.queued}`, { state: 'launching' });
    await client.next(isDelta);
    assert.equal(client.socket.readyState, client.socket.OPEN);
    client.close();
  });
});

describe('snapshot', () => {
  interface RawInstance {
    id: string;
    online: boolean;
    state: string;
    sections: { instance: { state: string; playerCount: number | null } };
  }
  interface Snapshot {
    servers: { id: string; instances: RawInstance[] }[];
    unassigned: RawInstance[];
  }

  test('groups the account\'s bots by server; operators also see other accounts and the pool', async () => {
    const mine = (await service.call('GET', '/snapshot', { token: await service.signIn('anna') })).json as Snapshot;
    const island = mine.servers.find((server) => server.id === DEMO.servers.island);
    assert.deepEqual(
      island?.instances.map((i) => [i.id, i.state, i.online, i.sections.instance.state, i.sections.instance.playerCount]),
      [[DEMO.bots.running, 'running', true, 'running', 23]],
    );
    const unassignedIds = mine.unassigned.map((i) => i.id).sort();
    assert.deepEqual(unassignedIds, [DEMO.bots.idle, DEMO.bots.stopped].sort());
    const all = [...mine.servers.flatMap((s) => s.instances), ...mine.unassigned].map((i) => i.id);
    assert.ok(!all.includes(DEMO.bots.pool) && !all.includes(DEMO.bots.planEnded));

    const everything = (await service.call('GET', '/snapshot', { token: await service.signIn('operator') })).json as Snapshot;
    assert.ok(everything.unassigned.some((i) => i.id === DEMO.bots.pool));
    assert.ok(everything.servers.some((s) => s.id === DEMO.servers.oldTribe));
  });
});
