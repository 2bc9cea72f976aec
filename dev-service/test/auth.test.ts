import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService } from './harness.ts';

const HOUR = 60 * 60 * 1000;

interface SessionAnswer {
  session: string;
  expiresAt: string;
  me: {
    user: { username: string; admin: boolean; owner: boolean; permissions: string[]; serverIds: string[] | null };
    account: { name: string; maxUsers: number } | null;
  };
}

interface SignInRecord {
  username: string;
  ok: boolean;
  reason: string | null;
  ip: string | null;
  account: string | null;
  deviceName: string | null;
  deviceId: string | null;
  newDevice: boolean;
}

let service: TestService;

async function signInsRecorded(): Promise<SignInRecord[]> {
  return ((await service.call('GET', '/__test/sign-ins')).json as { signIns: SignInRecord[] }).signIns;
}

before(async () => {
  service = await TestService.start();
});
after(() => service.close());
beforeEach(() => service.control('/reset'));

describe('sign-in', () => {
  test('answers the whole session record for each kind of user, lasting 12 hours', async () => {
    const cases = [
      { username: 'anna', admin: false, owner: true, serverIds: null, account: 'Ragnarok Rising', allKeys: true },
      { username: 'ben', admin: false, owner: false, serverIds: [DEMO.servers.island, DEMO.servers.scorched], account: 'Ragnarok Rising', allKeys: false },
      { username: 'operator', admin: true, owner: false, serverIds: null, account: null, allKeys: false },
    ];
    for (const want of cases) {
      const startedAt = Date.now();
      const answer = await service.call('POST', '/auth/session', {
        body: { username: want.username, token: service.tokenOf(want.username), deviceId: 'dev-1', deviceName: 'DESK' },
      });
      assert.equal(answer.status, 200, want.username);
      const session = answer.json as SessionAnswer;
      assert.match(session.session, /^fws_[A-Za-z0-9_-]+$/, 'a session token that is valid in a subprotocol');
      const lasts = Date.parse(session.expiresAt) - startedAt;
      assert.ok(lasts > 12 * HOUR - 5000 && lasts <= 12 * HOUR + 5000, `${want.username} lasts ${lasts} ms`);
      assert.equal(session.me.user.username, want.username);
      assert.equal(session.me.user.admin, want.admin);
      assert.equal(session.me.user.owner, want.owner);
      assert.deepEqual(session.me.user.serverIds, want.serverIds);
      assert.equal(session.me.account?.name ?? null, want.account);
      if (want.allKeys) assert.ok(session.me.user.permissions.includes('trackers.edit'), 'owners get every key');
    }
  });

  test('demo user tokens carry the fixed prefix and only subprotocol-safe characters', () => {
    for (const entry of service.service.demoSignIns) assert.match(entry.token, /^fwu_[A-Za-z0-9_-]{20,}$/);
  });

  test('takes the user name in any letter case and with blanks around it', async () => {
    const answer = await service.call('POST', '/auth/session', {
      body: { username: '  Anna ', token: ` ${service.tokenOf('anna')} ` },
    });
    assert.equal(answer.status, 200);
  });

  test('refuses with the service texts and records why', async () => {
    const cases = [
      { username: 'nobody', token: service.tokenOf('anna'), status: 401, error: 'wrong username or token', reason: 'unknown username', account: null },
      { username: 'anna', token: service.tokenOf('ben'), status: 401, error: 'wrong username or token', reason: 'wrong token', account: 'Ragnarok Rising' },
      // A wrong token never reveals that the user is turned off.
      { username: 'carl', token: 'fwu_wrong', status: 401, error: 'wrong username or token', reason: 'wrong token', account: 'Ragnarok Rising' },
      { username: 'carl', token: service.tokenOf('carl'), status: 403, error: 'Your user has been turned off. Ask your account owner.', reason: 'user disabled', account: 'Ragnarok Rising' },
      { username: 'dana', token: service.tokenOf('dana'), status: 403, error: "This account's plan has ended.", reason: 'plan expired', account: 'Old Tribe' },
      { username: 'emil', token: service.tokenOf('emil'), status: 403, error: 'This account has been turned off.', reason: 'account disabled', account: 'Closed Keep' },
    ];
    for (const want of cases) {
      const answer = await service.call('POST', '/auth/session', {
        body: { username: want.username, token: want.token, deviceName: 'DESK' },
      });
      assert.equal(answer.status, want.status, want.username);
      assert.deepEqual(answer.json, { error: want.error });
      const [latest] = await signInsRecorded();
      assert.deepEqual(
        { username: latest?.username, ok: latest?.ok, reason: latest?.reason, account: latest?.account },
        { username: want.username, ok: false, reason: want.reason, account: want.account },
      );
    }
  });

  test('records accepted sign-ins with a shortened address and marks new devices', async () => {
    await service.signIn('anna', { deviceId: 'device-a', deviceName: 'DESK' });
    await service.signIn('anna', { deviceId: 'device-a', deviceName: 'DESK' });
    await service.signIn('anna', { deviceId: 'device-b' });
    await service.signIn('anna');
    const records = await signInsRecorded();
    assert.deepEqual(
      records.map((r) => [r.deviceId, r.deviceName, r.newDevice, r.ok]),
      [
        [null, null, false, true],
        ['device-b', null, true, true],
        ['device-a', 'DESK', false, true],
        ['device-a', 'DESK', true, true],
      ],
    );
    assert.ok(records.every((r) => r.ip === '127.0.0.x'), JSON.stringify(records.map((r) => r.ip)));
  });
});

describe('authenticated requests', () => {
  test('refuse a missing, malformed or unknown token with 401', async () => {
    const cases: Record<string, string>[] = [{}, { authorization: 'Basic abc' }, { authorization: 'Bearer fws_unknown' }];
    for (const headers of cases) {
      const answer = await service.call('GET', '/account/overview', { headers });
      assert.equal(answer.status, 401, JSON.stringify(headers));
      assert.equal(typeof (answer.json as { error: unknown }).error, 'string');
    }
  });

  test('end with 401 or 403 and the reason code once the session may no longer be used', async () => {
    const cases: { name: string; act: (token: string) => Promise<unknown>; status: number; error: string }[] = [
      { name: 'signed out', act: (token) => service.call('POST', '/auth/logout', { token }), status: 401, error: 'revoked' },
      { name: 'revoked', act: (token) => service.control('/sessions/revoke', { session: token }), status: 401, error: 'revoked' },
      { name: 'token changed', act: () => service.control('/sessions/revoke', { username: 'anna' }), status: 401, error: 'revoked' },
      { name: 'ran out', act: () => service.control('/clock', { advanceMs: 12 * HOUR }), status: 401, error: 'expired' },
      { name: 'user off', act: () => service.control('/users/anna', { disabled: true }), status: 403, error: 'user disabled' },
      { name: 'account off', act: () => service.control(`/accounts/${DEMO.accounts.main}`, { disabled: true }), status: 403, error: 'account disabled' },
      { name: 'plan ended', act: () => service.control(`/accounts/${DEMO.accounts.main}`, { planEnded: true }), status: 403, error: 'plan expired' },
    ];
    for (const want of cases) {
      await service.control('/reset');
      const token = await service.signIn('anna');
      assert.equal((await service.call('GET', '/account/overview', { token })).status, 200, want.name);
      await want.act(token);
      for (const path of ['/account/overview', '/snapshot']) {
        const answer = await service.call('GET', path, { token });
        assert.equal(answer.status, want.status, `${want.name} ${path}`);
        assert.deepEqual(answer.json, { error: want.error }, `${want.name} ${path}`);
      }
    }
  });

  test('an operator has no account screens', async () => {
    const token = await service.signIn('operator');
    const answer = await service.call('GET', '/account/overview', { token });
    assert.equal(answer.status, 403);
    assert.notEqual((answer.json as { error: string }).error, 'user disabled');
  });
});

describe('refresh', () => {
  test('swaps the token, keeps the end, and lets the old token finish for a minute', async () => {
    const first = await service.call('POST', '/auth/session', {
      body: { username: 'anna', token: service.tokenOf('anna') },
    });
    const old = first.json as SessionAnswer;
    const refreshed = await service.call('POST', '/auth/refresh', { token: old.session });
    assert.equal(refreshed.status, 200);
    const next = refreshed.json as SessionAnswer;
    assert.notEqual(next.session, old.session);
    assert.equal(next.expiresAt, old.expiresAt, 'a sign-in lasts 12 hours whatever the refreshes');
    assert.equal(next.me.user.username, 'anna');

    assert.equal((await service.call('GET', '/account/overview', { token: old.session })).status, 200);
    await service.control('/clock', { advanceMs: 61_000 });
    assert.equal((await service.call('GET', '/account/overview', { token: old.session })).status, 401);
    assert.equal((await service.call('GET', '/account/overview', { token: next.session })).status, 200);
  });

  test('is refused once the user is turned off', async () => {
    const token = await service.signIn('ben');
    await service.control('/users/ben', { disabled: true });
    const answer = await service.call('POST', '/auth/refresh', { token });
    assert.equal(answer.status, 403);
    assert.deepEqual(answer.json, { error: 'user disabled' });
  });
});

describe('logout', () => {
  test('answers 204 without a body and ends every token of the session', async () => {
    const token = await service.signIn('anna');
    const refreshed = (await service.call('POST', '/auth/refresh', { token })).json as SessionAnswer;
    const answer = await service.call('POST', '/auth/logout', { token: refreshed.session });
    assert.equal(answer.status, 204);
    assert.equal(answer.text, '');
    assert.equal((await service.call('GET', '/snapshot', { token })).status, 401);
    assert.equal((await service.call('GET', '/snapshot', { token: refreshed.session })).status, 401);
  });

  test('works for a user who was turned off meanwhile, and refuses unknown tokens', async () => {
    const token = await service.signIn('ben');
    await service.control('/users/ben', { disabled: true });
    assert.equal((await service.call('POST', '/auth/logout', { token })).status, 204);
    assert.equal((await service.call('POST', '/auth/logout', { token: 'fws_unknown' })).status, 401);
  });
});
