import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { AuditTable } from './AuditTable.tsx';
import { SignInTable } from './SignInTable.tsx';
import { changeActionLabel, computerName, refusalLabel, type SignInRecord } from './history-labels.ts';

const signIn = (fields: Partial<SignInRecord>): SignInRecord => ({
  id: 's1',
  at: '2025-03-03T11:00:00Z',
  username: 'ben',
  newDevice: false,
  ok: true,
  ...fields,
});

describe('history labels', () => {
  it.each([
    ['plan expired', 'Plan ended'],
    ['wrong token', 'Wrong token'],
    ['unknown username', 'No such user'],
    ['something new', 'Refused'],
    [null, 'Refused'],
    ['toString', 'Refused'],
  ])('reason %s reads %s', (reason, label) => {
    expect(refusalLabel(reason)).toBe(label);
  });

  it.each([
    ['user.add', 'Added a user'],
    ['signin-alerts.edit', 'Changed the sign-in alert'],
    ['shop.restock', 'shop.restock'],
    ['constructor', 'constructor'],
  ])('action %s reads %s', (action, label) => {
    expect(changeActionLabel(action)).toBe(label);
  });

  it.each([
    [{ deviceName: 'PC-1', deviceId: 'abcd1234' }, 'PC-1'],
    [{ deviceName: null, deviceId: 'abcd1234' }, 'Browser'],
    [{ deviceName: null, deviceId: null }, 'Not known'],
  ])('computer of %o is %s', (record, name) => {
    expect(computerName(record)).toBe(name);
  });
});

describe('SignInTable', () => {
  it('shows four placeholder rows before the list, with the account column when asked', () => {
    const { container } = render(<SignInTable records={undefined} showAccount />);
    expect(container.querySelectorAll('tbody tr')).toHaveLength(4);
    expect(container.querySelectorAll('tbody tr:first-child td')).toHaveLength(6);
    expect(screen.getByRole('columnheader', { name: 'Account' })).toBeInTheDocument();
  });

  it('draws a browser sign-in with the id end, a refused one with its label and raw reason, markup as text', () => {
    render(
      <SignInTable
        records={[
          signIn({ id: 'a', deviceId: 'dev-xyz-9f3e', newDevice: true }),
          signIn({ id: 'b', username: '<b>eve</b>', ok: false, reason: 'plan expired', deviceName: '<img src=x>' }),
          signIn({ id: 'c', ok: false, reason: 'odd' }),
        ]}
      />,
    );
    const [first, second, third] = screen.getAllByRole('row').slice(1);
    expect(within(first as HTMLElement).getByText('Browser')).toBeInTheDocument();
    expect(within(first as HTMLElement).getByText('…9f3e')).toHaveAttribute('title', 'dev-xyz-9f3e');
    expect(within(first as HTMLElement).getByText('New device')).toBeInTheDocument();
    expect(within(first as HTMLElement).getByText('Signed in')).toBeInTheDocument();
    expect(within(second as HTMLElement).getByText('<b>eve</b>')).toBeInTheDocument();
    expect(within(second as HTMLElement).getByText('<img src=x>')).toBeInTheDocument();
    expect(within(second as HTMLElement).getByText('Plan ended').closest('[title]')).toHaveAttribute('title', 'plan expired');
    expect(within(third as HTMLElement).getByText('Refused')).toBeInTheDocument();
    expect(within(third as HTMLElement).getByText('Not known')).toBeInTheDocument();
    expect(document.querySelector('img')).toBeNull();
  });
});

describe('history table heads', () => {
  const heads = () => screen.getAllByRole('columnheader').map((head) => head.textContent);
  it.each([
    ['sign-ins', false, ['When', 'User', 'Computer', 'Network', 'Result']],
    ['sign-ins', true, ['When', 'Account', 'User', 'Computer', 'Network', 'Result']],
    ['changes', false, ['When', 'Who', 'What', 'Details']],
    ['changes', true, ['When', 'Account', 'Who', 'What', 'Details']],
  ])('%s with the account column %s: the heads stand over their cells', (table, showAccount, expected) => {
    const { container } = render(table === 'sign-ins' ? <SignInTable records={undefined} showAccount={showAccount} /> : <AuditTable records={undefined} showAccount={showAccount} />);
    expect(heads()).toEqual(expected);
    expect(container.querySelectorAll('col')).toHaveLength(expected.length);
    expect(container.querySelectorAll('tbody tr:first-child td')).toHaveLength(expected.length);
  });
});

describe('AuditTable', () => {
  it('shows the label, the unknown key itself, "—" for no detail and Platform for no account', () => {
    render(
      <AuditTable
        showAccount
        records={[
          { id: '1', at: '2025-03-03T11:00:00Z', account: null, by: 'ops', action: 'machine.add', detail: '' },
          { id: '2', at: '2025-03-03T10:00:00Z', account: 'Tribe', by: 'anna', action: 'x.unknown', detail: '<i>hi</i>' },
        ]}
      />,
    );
    const [first, second] = screen.getAllByRole('row').slice(1);
    expect(within(first as HTMLElement).getByText('Added a PC')).toBeInTheDocument();
    expect(within(first as HTMLElement).getByText('Platform')).toBeInTheDocument();
    expect(within(first as HTMLElement).getByText('—')).toBeInTheDocument();
    expect(within(second as HTMLElement).getByText('x.unknown')).toBeInTheDocument();
    expect(within(second as HTMLElement).getByText('<i>hi</i>')).toHaveAttribute('title', '<i>hi</i>');
  });
});
