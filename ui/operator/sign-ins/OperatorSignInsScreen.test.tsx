import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { settleAnswers } from '../../core/testing/settle.ts';
import { OperatorSignInsScreen } from './OperatorSignInsScreen.tsx';

const wrapper = withSession(sessionFixture({ admin: true }));

const accounts = [
  { id: 'acc_1', name: 'Ragnarok Rising' },
  { id: 'acc_2', name: 'Old Tribe' },
];
const signIn = (id: string, ok: boolean, account: string | null) => ({
  id, at: '2025-03-03T11:00:00Z', account, username: 'anna', deviceName: 'PC', deviceId: null, newDevice: false, ip: null, ok, reason: ok ? null : 'wrong token',
});
const signIns = [signIn('1', true, 'Ragnarok Rising'), signIn('2', false, 'Old Tribe'), signIn('3', false, null)];
const changes = [
  { id: 'c1', at: '2025-03-03T11:00:00Z', account: null, by: 'operator', action: 'machine.approve', detail: 'PC-GOLF' },
  { id: 'c2', at: '2025-03-03T10:00:00Z', account: 'Old Tribe', by: 'operator', action: 'account.edit', detail: 'Turned the account off' },
];

function serve(overrides?: AnswerOverride): RecordedCall[] {
  return stubService(serviceBase, withOverride(overrides, (call) => {
    if (call.path === '/admin/accounts') return { status: 200, body: accounts };
    if (call.path.startsWith('/admin/sign-ins')) {
      return { status: 200, body: call.path.includes('failed=1') ? signIns.filter((record) => !record.ok) : signIns };
    }
    if (call.path.startsWith('/admin/audit')) return { status: 200, body: changes };
    return { status: 404, body: { error: 'no' } };
  }));
}

const historyPaths = (calls: RecordedCall[]) => calls.map((call) => call.path).filter((path) => path !== '/admin/accounts');

describe('operator Sign-ins', () => {
  it('loads both lists with the account column; the account filter reloads both, Refused only the sign-ins alone', async () => {
    const calls = serve();
    render(<OperatorSignInsScreen />, { wrapper });
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    await settleAnswers();
    expect(screen.getByText('3 in the last 30 days, 2 refused.')).toBeInTheDocument();
    expect(screen.getAllByRole('columnheader', { name: 'Account' })).toHaveLength(2);
    expect(screen.getByText('Platform')).toBeInTheDocument();
    expect(historyPaths(calls)).toEqual(['/admin/sign-ins?limit=500', '/admin/audit?limit=500']);

    fireEvent.change(screen.getByLabelText('Account'), { target: { value: 'acc_2' } });
    await settleAnswers();
    fireEvent.click(screen.getByLabelText('Refused only'));
    await settleAnswers();
    expect(historyPaths(calls).slice(2)).toEqual([
      '/admin/sign-ins?limit=500&accountId=acc_2',
      '/admin/audit?limit=500&accountId=acc_2',
      '/admin/sign-ins?limit=500&accountId=acc_2&failed=1',
    ]);
    expect(screen.getByText('2 in the last 30 days, 2 refused.')).toBeInTheDocument();
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['All', 'Ragnarok Rising', 'Old Tribe']);
  });

  it('empty lists say so for the filter', async () => {
    serve((call) => (call.path.startsWith('/admin/sign-ins') || call.path.startsWith('/admin/audit') ? { status: 200, body: [] } : undefined));
    render(<OperatorSignInsScreen />, { wrapper });
    await settleAnswers();
    expect(screen.getByText('0 in the last 30 days.')).toBeInTheDocument();
    expect(screen.getByText('Nothing logged for this filter.')).toBeInTheDocument();
    expect(screen.getByText('No changes logged for this filter.')).toBeInTheDocument();
  });

  it('failed loads show their errors with Try again, never an empty "no changes"; a failed account list leaves All alone', async () => {
    let fail = true;
    const calls = serve((call) => {
      if (call.path === '/admin/accounts') return { status: 500, body: { error: 'no accounts' } };
      if (fail && call.path.startsWith('/admin/sign-ins')) return { status: 500, body: { error: 'Sign-ins are down.' } };
      if (fail && call.path.startsWith('/admin/audit')) return { status: 500, body: { error: 'Changes are down.' } };
      return undefined;
    });
    render(<OperatorSignInsScreen />, { wrapper });
    await settleAnswers();
    expect(screen.getAllByRole('alert').map((alert) => alert.textContent)).toEqual([
      expect.stringContaining('Sign-ins are down.'),
      expect.stringContaining('Changes are down.'),
    ]);
    expect(screen.getByText('Nothing logged for this filter.')).toBeInTheDocument();
    expect(screen.queryByText('No changes logged for this filter.')).toBeNull();
    expect(screen.queryByText('no accounts')).toBeNull();
    expect(screen.getAllByRole('option')).toHaveLength(1);

    fail = false;
    fireEvent.click(screen.getAllByRole('button', { name: 'Try again' })[0] as HTMLElement);
    await settleAnswers();
    expect(historyPaths(calls).filter((path) => path.startsWith('/admin/sign-ins'))).toHaveLength(2);
    expect(screen.getByText('3 in the last 30 days, 2 refused.')).toBeInTheDocument();
  });
});
