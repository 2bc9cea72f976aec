import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService } from './harness.ts';

interface SignInRow {
  account: string | null;
  username: string;
  ok: boolean;
  reason: string | null;
}

interface ChangeRow {
  account: string | null;
  by: string;
  action: string;
}

describe('operator sign-ins and changes', () => {
  let service: TestService;
  let operator: string;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    await service.signIn('anna');
    await service.signIn('ben');
    await service.call('POST', '/auth/session', { body: { username: 'anna', token: 'usr_wrong' } });
    await service.call('POST', '/auth/session', { body: { username: 'dana', token: service.tokenOf('dana') } });
    await service.call('POST', '/auth/session', { body: { username: 'nobody', token: 'usr_wrong' } });
    operator = await service.signIn('operator');
    // Changes of two accounts and one that belongs to no account.
    await service.call('PATCH', `/admin/accounts/${DEMO.accounts.main}`, { token: operator, body: { expiresAt: null } });
    await service.call('PATCH', `/admin/accounts/${DEMO.accounts.planEnded}`, { token: operator, body: { disabled: true } });
  });
  after(() => service.close());

  const get = async <T>(path: string): Promise<T> => {
    const answer = await service.call('GET', path, { token: operator });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as T;
  };
  const brief = (rows: SignInRow[]) => rows.map((row) => `${row.account ?? '-'} ${row.username} ${row.ok ? 'ok' : row.reason}`);

  test('sign-ins of every account, newest first, with the account name; filtered by account, refusals and count', async () => {
    const all = await get<SignInRow[]>('/admin/sign-ins?limit=500');
    assert.deepEqual(brief(all), [
      '- operator ok',
      '- nobody unknown username',
      'Old Tribe dana plan expired',
      'Ragnarok Rising anna wrong token',
      'Ragnarok Rising ben ok',
      'Ragnarok Rising anna ok',
    ]);
    assert.deepEqual(brief(await get(`/admin/sign-ins?limit=500&accountId=${DEMO.accounts.main}&failed=1`)), ['Ragnarok Rising anna wrong token']);
    assert.deepEqual(brief(await get('/admin/sign-ins?limit=2&failed=1')), ['- nobody unknown username', 'Old Tribe dana plan expired']);
    assert.deepEqual(await get('/admin/sign-ins?accountId=acc_none'), []);
  });

  test('changes of every account and of the platform, or of one account', async () => {
    const all = await get<ChangeRow[]>('/admin/audit?limit=500');
    assert.deepEqual(all.map((row) => `${row.account ?? '-'} ${row.by} ${row.action}`), ['Old Tribe operator account.edit', 'Ragnarok Rising operator account.edit']);
    const one = await get<ChangeRow[]>(`/admin/audit?limit=500&accountId=${DEMO.accounts.planEnded}`);
    assert.deepEqual(one.map((row) => row.account), ['Old Tribe']);
  });

  test('limits beyond 500 are refused', async () => {
    for (const path of ['/admin/sign-ins?limit=501', '/admin/audit?limit=0']) {
      assert.equal((await service.call('GET', path, { token: operator })).status, 400, path);
    }
  });
});
