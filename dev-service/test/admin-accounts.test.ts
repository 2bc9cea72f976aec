import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { daysLeft } from '../src/routes/admin-accounts.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService, openLiveAs } from './harness.ts';

interface AccountRow {
  id: string;
  name: string;
  owner: string | null;
  plan: string;
  expiresAt: string | null;
  daysLeft: number | null;
  instancesUsed: number;
  maxInstances: number;
  maxUsers: number;
  disabled: boolean;
}

const DAY = 24 * 3_600_000;

describe('plan days left', () => {
  test('counts whole days up, and is 0 from the end on', () => {
    const now = Date.UTC(2025, 0, 1);
    const cases: [number | null, number | null][] = [
      [null, null],
      [now + 30 * DAY, 30],
      [now + 2.5 * DAY, 3],
      [now + 1000, 1],
      [now, 0],
      [now - DAY, 0],
    ];
    for (const [end, want] of cases) assert.equal(daysLeft(end, now), want, String(end));
  });
});

describe('operator account list', () => {
  let service: TestService;
  let operator: string;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    operator = await service.signIn('operator');
  });
  after(() => service.close());

  test('lists every customer account with owner, bot count, plan state and no secrets', async () => {
    const answer = await service.call('GET', '/admin/accounts', { token: operator });
    assert.equal(answer.status, 200);
    const rows = answer.json as AccountRow[];
    const byId = new Map(rows.map((row) => [row.id, row]));
    assert.deepEqual(new Set(byId.keys()), new Set(Object.values(DEMO.accounts)));
    const main = byId.get(DEMO.accounts.main);
    assert.equal(main?.owner, 'anna');
    assert.equal(main?.instancesUsed, 13);
    assert.equal(byId.get(DEMO.accounts.planEnded)?.daysLeft, 0);
    assert.equal(byId.get(DEMO.accounts.disabled)?.disabled, true);
    assert.ok(!/token|hash/i.test(answer.text));
  });
});

interface Made {
  account: AccountRow;
  owner: string;
  token: string;
}

describe('operator account changes', () => {
  let service: TestService;
  let operator: string;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    operator = await service.signIn('operator');
  });
  after(() => service.close());

  const asOperator = (method: string, path: string, body?: unknown) => service.call(method, path, { token: operator, body });
  const signIn = (username: string, token: string) => service.call('POST', '/auth/session', { body: { username, token } });
  const sessionOf = async (username: string, token: string) => {
    const answer = await signIn(username, token);
    assert.equal(answer.status, 200, answer.text);
    return (answer.json as { session: string }).session;
  };
  const overviewStatus = async (session: string) => {
    const answer = await service.call('GET', '/account/overview', { token: session });
    return `${answer.status} ${(answer.json as { error?: string }).error ?? ''}`.trim();
  };
  const makeAccount = async (body: Record<string, unknown>): Promise<Made> => {
    const answer = await asOperator('POST', '/admin/accounts', { name: 'Dino Den', owner: 'den.owner', plan: 'pro', days: 30, maxInstances: 2, maxUsers: 1, ...body });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as Made;
  };
  const auditOf = async (accountId: string) =>
    (await asOperator('GET', `/admin/audit?accountId=${accountId}`)).json as { action: string; account: string; by: string; detail: string }[];

  test('a new account: its owner signs in with the token shown once, kept only as a hash; the change is in its history', async () => {
    const made = await makeAccount({ name: '  Dino Den ', owner: ' den.owner ', plan: '  ' });
    assert.equal(made.owner, 'den.owner');
    assert.match(made.token, /^[a-z]+_/);
    assert.deepEqual(
      { ...made.account, id: '', expiresAt: made.account.expiresAt !== null },
      { id: '', name: 'Dino Den', owner: 'den.owner', plan: 'basic', expiresAt: true, daysLeft: 30, instancesUsed: 0, maxInstances: 2, maxUsers: 1, disabled: false },
    );
    const session = await sessionOf('den.owner', made.token);
    assert.equal(await overviewStatus(session), '200');
    const list = await asOperator('GET', '/admin/accounts');
    assert.ok(!list.text.includes(made.token));
    const users = await asOperator('GET', `/admin/accounts/${made.account.id}/users`);
    assert.deepEqual((users.json as unknown[]).map((user) => ({ ...(user as object), id: '' })), [{ id: '', username: 'den.owner', owner: true, disabled: false }]);
    const [change] = await auditOf(made.account.id);
    assert.deepEqual({ ...change, at: undefined, id: undefined }, { at: undefined, id: undefined, account: 'Dino Den', by: 'operator', action: 'account.add', detail: 'Made Dino Den for den.owner' });
  });

  test('new accounts are checked before anything is stored', async () => {
    const cases: [Record<string, unknown>, number, RegExp][] = [
      [{ owner: 'ab' }, 400, /3 to 32 characters/],
      [{ owner: 'Den Owner' }, 400, /3 to 32 characters/],
      [{ owner: 'anna' }, 409, /taken/],
      [{ name: '   ' }, 400, /name must not be empty/],
      [{ name: 'x'.repeat(65) }, 400, /at most 64/],
      [{ plan: 'p'.repeat(33) }, 400, /at most 32/],
      [{ days: 0 }, 400, /days/],
      [{ maxInstances: -1 }, 400, /maxInstances/],
    ];
    const before = ((await asOperator('GET', '/admin/accounts')).json as unknown[]).length;
    for (const [body, status, text] of cases) {
      const answer = await asOperator('POST', '/admin/accounts', { name: 'Bad', owner: 'bad.owner', plan: '', days: 30, maxInstances: 0, maxUsers: 0, ...body });
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.match((answer.json as { error: string }).error, text);
    }
    assert.equal(((await asOperator('GET', '/admin/accounts')).json as unknown[]).length, before);
  });

  test('an account without an end has no days left and cannot be lengthened', async () => {
    const made = await makeAccount({ owner: 'endless', days: null });
    assert.equal(made.account.expiresAt, null);
    assert.equal(made.account.daysLeft, null);
    const extend = await asOperator('POST', `/admin/accounts/${made.account.id}/extend`, { days: 30 });
    assert.equal(extend.status, 409);
  });

  test('ending the plan refuses the owner at once, live feed included, and lengthening it lets them in again', async () => {
    const made = await makeAccount({ owner: 'plan.ender' });
    const session = await sessionOf('plan.ender', made.token);
    const live = await openLiveAs(service, session);

    const ended = await asOperator('PATCH', `/admin/accounts/${made.account.id}`, { expiresAt: new Date(Date.now() - 60_000).toISOString() });
    assert.equal((ended.json as AccountRow).daysLeft, 0);
    assert.deepEqual(await live.closed, { code: 4001, reason: 'plan expired' });
    assert.equal(await overviewStatus(session), '403 plan expired');
    const refused = await signIn('plan.ender', made.token);
    assert.equal(refused.status, 403);
    assert.equal((refused.json as { error: string }).error, "This account's plan has ended.");

    // An ended plan is lengthened from today, not from its past end.
    const extended = await asOperator('POST', `/admin/accounts/${made.account.id}/extend`, { days: 7 });
    assert.equal((extended.json as AccountRow).daysLeft, 7);
    assert.equal((await signIn('plan.ender', made.token)).status, 200);
    const longer = await asOperator('POST', `/admin/accounts/${made.account.id}/extend`, { days: 90 });
    assert.equal((longer.json as AccountRow).daysLeft, 97);
    assert.equal((await asOperator('POST', `/admin/accounts/${made.account.id}/extend`, { days: 10 })).status, 400);

    const noEnd = await asOperator('PATCH', `/admin/accounts/${made.account.id}`, { expiresAt: null });
    assert.equal((noEnd.json as AccountRow).expiresAt, null);
    const actions = (await auditOf(made.account.id)).map((change) => change.action);
    assert.deepEqual(actions, ['account.edit', 'account.extend', 'account.extend', 'account.edit', 'account.add']);
  });

  test('turning the account off signs everyone on it out; turned on, only new sign-ins work', async () => {
    const made = await makeAccount({ owner: 'off.owner' });
    const session = await sessionOf('off.owner', made.token);
    const live = await openLiveAs(service, session);

    const off = await asOperator('PATCH', `/admin/accounts/${made.account.id}`, { disabled: true });
    assert.equal((off.json as AccountRow).disabled, true);
    assert.deepEqual(await live.closed, { code: 4001, reason: 'account disabled' });
    assert.equal(await overviewStatus(session), '403 account disabled');
    const refused = await signIn('off.owner', made.token);
    assert.equal((refused.json as { error: string }).error, 'This account has been turned off.');

    await asOperator('PATCH', `/admin/accounts/${made.account.id}`, { disabled: false });
    assert.equal(await overviewStatus(session), '401 revoked');
    const again = await sessionOf('off.owner', made.token);
    assert.equal(await overviewStatus(again), '200');
    const details = (await auditOf(made.account.id)).map((change) => change.detail);
    assert.deepEqual(details.slice(0, 2), ['Turned the account on', 'Turned the account off']);
  });

  test('the profile form changes name, plan and limits together; other bodies are refused', async () => {
    const made = await makeAccount({ owner: 'profile.owner' });
    const path = `/admin/accounts/${made.account.id}`;
    const saved = await asOperator('PATCH', path, { name: ' Dino Den II ', plan: 'pro', maxInstances: 5, maxUsers: 0 });
    assert.equal(saved.status, 200);
    const row = saved.json as AccountRow;
    assert.deepEqual([row.name, row.plan, row.maxInstances, row.maxUsers], ['Dino Den II', 'pro', 5, 0]);
    assert.equal((await auditOf(made.account.id))[0]?.detail, 'Changed name, maxInstances, maxUsers');
    for (const body of [{}, { name: 'Half' }, { disabled: true, expiresAt: null }, { name: 'X', plan: 'p', maxInstances: 1, maxUsers: 1, disabled: false }]) {
      assert.equal((await asOperator('PATCH', path, body)).status, 400, JSON.stringify(body));
    }
    assert.equal((await asOperator('PATCH', '/admin/accounts/acc_nothere', { disabled: true })).status, 404);
  });

  test("a user's new token ends their sessions and the old token; users go off and on, the owner only with the account", async () => {
    const made = await makeAccount({ owner: 'team.owner', maxUsers: 2 });
    const ownerSession = await sessionOf('team.owner', made.token);
    const added = await service.call('POST', '/account/users', { token: ownerSession, body: { username: 'team.member', permissions: [], serverIds: null } });
    const member = added.json as { user: { id: string }; token: string };
    const memberSession = await sessionOf('team.member', member.token);

    const renewed = await asOperator('POST', `/admin/users/${member.user.id}/token`);
    const { token } = renewed.json as { token: string };
    assert.notEqual(token, member.token);
    assert.equal(await overviewStatus(memberSession), '401 revoked');
    assert.equal((await signIn('team.member', member.token)).status, 401);
    const fresh = await sessionOf('team.member', token);

    const off = await asOperator('PATCH', `/admin/users/${member.user.id}`, { disabled: true });
    assert.equal((off.json as { disabled: boolean }).disabled, true);
    assert.equal(await overviewStatus(fresh), '403 user disabled');
    await asOperator('PATCH', `/admin/users/${member.user.id}`, { disabled: false });
    assert.equal(await overviewStatus(fresh), '200');

    const users = (await asOperator('GET', `/admin/accounts/${made.account.id}/users`)).json as { id: string; owner: boolean }[];
    const ownerId = users.find((user) => user.owner)?.id ?? '';
    assert.equal((await asOperator('PATCH', `/admin/users/${ownerId}`, { disabled: true })).status, 403);
    assert.equal((await asOperator('POST', '/admin/users/usr_oper04/token')).status, 404, "an operator's token is not a customer's");
    const details = (await auditOf(made.account.id)).map((change) => `${change.by}: ${change.detail}`);
    assert.deepEqual(details.slice(0, 3), ['operator: Turned on team.member', 'operator: Turned off team.member', 'operator: New token for team.member']);
  });
});
