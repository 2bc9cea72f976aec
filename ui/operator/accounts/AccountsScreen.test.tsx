import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { settleAnswers } from '../../core/testing/settle.ts';
import type { AccountEntry } from '../accounts-list.ts';
import { AccountsScreen } from './AccountsScreen.tsx';

const wrapper = withSession(sessionFixture({ admin: true }));

const inDays = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString();
const entry = (fields: Partial<AccountEntry>): AccountEntry => ({
  id: 'acc_1',
  name: 'Ragnarok Rising',
  owner: 'anna',
  plan: 'pro',
  expiresAt: inDays(40),
  daysLeft: 40,
  instancesUsed: 13,
  maxInstances: 15,
  maxUsers: 5,
  disabled: false,
  ...fields,
});

const accounts = [
  entry({}),
  entry({ id: 'acc_2', name: 'Old Tribe', owner: 'dana', plan: 'basic', expiresAt: inDays(-3), daysLeft: 0, instancesUsed: 1 }),
  entry({ id: 'acc_3', name: 'Endless', owner: null, plan: 'basic', expiresAt: null, daysLeft: null, instancesUsed: 1 }),
];
const users = [
  { id: 'u1', username: 'anna', owner: true, disabled: false },
  { id: 'u2', username: 'carl', owner: false, disabled: true },
];

function serve(overrides?: AnswerOverride): RecordedCall[] {
  return stubService(serviceBase, withOverride(overrides, (call) => {
    if (call.path === '/admin/accounts' && call.method === 'GET') return { status: 200, body: accounts };
    if (call.path.endsWith('/users')) return { status: 200, body: users };
    return { status: 200, body: {} };
  }));
}

const sent = (calls: RecordedCall[], method: string) =>
  calls.filter((call) => call.method === method).map((call) => `${call.path} ${call.body ?? ''}`.trim());
const listLoads = (calls: RecordedCall[]) => calls.filter((call) => call.method === 'GET' && call.path === '/admin/accounts').length;

async function openAccount(name: string) {
  fireEvent.click(screen.getByRole('cell', { name }));
  await settleAnswers();
  return screen.getByRole('region', { name });
}

describe('Accounts list', () => {
  it('shows every account with its state and time, counts the active ones, and searches name, owner and plan', async () => {
    serve();
    render(<AccountsScreen />, { wrapper });
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    await settleAnswers();
    expect(screen.getByText('3 customers, 2 active.')).toBeInTheDocument();
    const rows = screen.getAllByRole('row').slice(1);
    expect(rows.map((row) => row.textContent)).toEqual([
      expect.stringMatching(/^Ragnarok Risinganna.*40 days \(.+\)13Active$/),
      expect.stringMatching(/^Old Tribedana.*Ended .+1Expired$/),
      'Endless—basicNo end1Active',
    ]);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search accounts' }), { target: { value: ' DANA ' } });
    expect(screen.getAllByRole('row')).toHaveLength(2);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search accounts' }), { target: { value: 'nobody' } });
    expect(screen.getAllByRole('row')).toHaveLength(1);
    expect(screen.queryByText('No customers yet')).toBeNull();
  });

  it('a failed load shows the error with Try again, which loads again', async () => {
    let fail = true;
    const calls = serve((call) => (fail && call.path === '/admin/accounts' ? { status: 500, body: { error: 'Accounts are down.' } } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    expect(screen.getByRole('alert')).toHaveTextContent('Accounts are down.');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settleAnswers();
    expect(listLoads(calls)).toBe(2);
    expect(screen.getByText('3 customers, 2 active.')).toBeInTheDocument();
  });

  it('with no accounts at all: the empty state with its own New account button', async () => {
    serve((call) => (call.path === '/admin/accounts' ? { status: 200, body: [] } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    expect(screen.getByText('No customers yet')).toBeInTheDocument();
    fireEvent.click(within(screen.getByText('No customers yet').parentElement as HTMLElement).getByRole('button', { name: 'New account' }));
    expect(screen.getByRole('region', { name: 'New account' })).toBeInTheDocument();
  });

  it('a row click toggles its panel; Enter opens it', async () => {
    serve();
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    await openAccount('Old Tribe');
    fireEvent.click(screen.getByRole('cell', { name: 'Old Tribe' }));
    expect(screen.queryByRole('region', { name: 'Old Tribe' })).toBeNull();
    const row = screen.getByRole('cell', { name: 'Old Tribe' }).closest('tr') as HTMLElement;
    fireEvent.keyDown(row, { key: 'Enter' });
    fireEvent.keyDown(row, { key: 'Enter' });
    expect(screen.getByRole('region', { name: 'Old Tribe' })).toBeInTheDocument();
  });
});

describe('New account', () => {
  it('lower-cases the owner, waits for 3 characters, sends empty Days as no end and empty numbers as 0, then shows the token once', async () => {
    const calls = serve((call) =>
      call.method === 'POST' && call.path === '/admin/accounts'
        ? { status: 200, body: { account: entry({ id: 'acc_1', name: 'Ragnarok Rising' }), owner: 'den.owner', token: 'usr_secret' } }
        : undefined,
    );
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    fireEvent.click(screen.getByRole('button', { name: 'New account' }));
    const panel = screen.getByRole('region', { name: 'New account' });
    const make = within(panel).getByRole('button', { name: 'Make account' });
    expect(within(panel).getByLabelText('Customer name')).toHaveFocus();
    fireEvent.change(within(panel).getByLabelText('Customer name'), { target: { value: '  Dino Den ' } });
    fireEvent.change(within(panel).getByLabelText("Owner's username"), { target: { value: ' DE' } });
    expect(within(panel).getByLabelText("Owner's username")).toHaveValue(' de');
    expect(make).toBeDisabled();
    fireEvent.change(within(panel).getByLabelText("Owner's username"), { target: { value: 'Den.Owner' } });
    fireEvent.change(within(panel).getByLabelText('Days'), { target: { value: '' } });
    fireEvent.change(within(panel).getByLabelText('Bots in plan'), { target: { value: 'x' } });
    fireEvent.change(within(panel).getByLabelText('Extra users'), { target: { value: '1o2' } });
    expect(within(panel).getByLabelText('Extra users')).toHaveValue('12');
    fireEvent.click(make);
    await settleAnswers();
    expect(sent(calls, 'POST')).toEqual([
      '/admin/accounts {"name":"Dino Den","owner":"den.owner","plan":"basic","days":null,"maxInstances":0,"maxUsers":12}',
    ]);
    const made = screen.getByRole('region', { name: 'Account made' });
    expect(within(made).getByText('usr_secret')).toBeInTheDocument();
    expect(within(made).getByText('den.owner')).toBeInTheDocument();
    fireEvent.click(within(made).getByRole('button', { name: 'Done' }));
    await settleAnswers();
    expect(screen.queryByText('usr_secret')).toBeNull();
    expect(listLoads(calls)).toBe(2);
    expect(screen.getByRole('region', { name: 'Ragnarok Rising' })).toBeInTheDocument();
  });

  it('a refusal stands above the fields, which keep their values', async () => {
    serve((call) => (call.method === 'POST' ? { status: 409, body: { error: 'That username is taken. Pick another.' } } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    fireEvent.click(screen.getByRole('button', { name: 'New account' }));
    const panel = screen.getByRole('region', { name: 'New account' });
    fireEvent.change(within(panel).getByLabelText('Customer name'), { target: { value: 'Den' } });
    fireEvent.change(within(panel).getByLabelText("Owner's username"), { target: { value: 'anna' } });
    fireEvent.click(within(panel).getByRole('button', { name: 'Make account' }));
    await settleAnswers();
    expect(within(panel).getByRole('alert')).toHaveTextContent('That username is taken. Pick another.');
    expect(within(panel).getByLabelText("Owner's username")).toHaveValue('anna');
  });
});

describe('Account panel', () => {
  it('lengthens, sets the end of the chosen day, and offers No end and the +days buttons only while there is an end; each change reloads the list', async () => {
    const calls = serve();
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    let panel = await openAccount('Ragnarok Rising');
    fireEvent.click(within(panel).getByRole('button', { name: '+7 days' }));
    await settleAnswers();
    const field = within(panel).getByLabelText('Ends on');
    expect(within(panel).getByRole('button', { name: 'Set' })).toBeDisabled();
    fireEvent.change(field, { target: { value: '2031-01-02' } });
    fireEvent.click(within(panel).getByRole('button', { name: 'Set' }));
    await settleAnswers();
    fireEvent.click(within(panel).getByRole('button', { name: 'No end' }));
    await settleAnswers();
    expect(sent(calls, 'POST')).toEqual(['/admin/accounts/acc_1/extend {"days":7}']);
    expect(sent(calls, 'PATCH')).toEqual([
      `/admin/accounts/acc_1 {"expiresAt":"${new Date(2031, 0, 2, 23, 59, 59).toISOString()}"}`,
      '/admin/accounts/acc_1 {"expiresAt":null}',
    ]);
    expect(listLoads(calls)).toBe(4);

    panel = await openAccount('Endless');
    expect(within(panel).getByLabelText('Ends on')).toHaveValue('');
    expect(within(panel).queryByRole('button', { name: 'No end' })).toBeNull();
    expect(within(panel).queryByRole('button', { name: '+7 days' })).toBeNull();
    expect(within(panel).getByRole('button', { name: 'Set' })).toBeDisabled();
  });

  it('after Set, the reloaded end shows as the same date in the field and the time text; the field follows later ends', async () => {
    let current = accounts;
    serve((call) => {
      if (call.method === 'PATCH') {
        const { expiresAt } = JSON.parse(call.body ?? '{}') as { expiresAt: string };
        current = [entry({ expiresAt, daysLeft: 400 })];
        return { status: 200, body: {} };
      }
      if (call.method === 'POST') {
        const later = new Date(Date.parse(current[0]?.expiresAt ?? '') + 7 * 86_400_000).toISOString();
        current = [entry({ expiresAt: later, daysLeft: 407 })];
        return { status: 200, body: {} };
      }
      return call.path === '/admin/accounts' ? { status: 200, body: current } : undefined;
    });
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    const panel = await openAccount('Ragnarok Rising');
    fireEvent.change(within(panel).getByLabelText('Ends on'), { target: { value: '2031-01-02' } });
    fireEvent.click(within(panel).getByRole('button', { name: 'Set' }));
    await settleAnswers();
    expect(within(panel).getByLabelText('Ends on')).toHaveValue('2031-01-02');
    expect(within(panel).getByRole('button', { name: 'Set' })).toBeDisabled();
    const shown = new Date(2031, 0, 2).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
    expect(within(panel).getByText(`(${shown})`)).toBeInTheDocument();
    // A reload that brings another end moves the field along.
    fireEvent.click(within(panel).getByRole('button', { name: '+7 days' }));
    await settleAnswers();
    expect(within(panel).getByLabelText('Ends on')).toHaveValue('2031-01-09');
  });

  it('saves the profile only when something differs, with empty numbers as 0', async () => {
    const calls = serve();
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    const panel = await openAccount('Ragnarok Rising');
    const save = within(panel).getByRole('button', { name: 'Save changes' });
    expect(save).toBeDisabled();
    expect(within(panel).getByText('They have 13 bots now. Give or take bots under Bots.')).toBeInTheDocument();
    fireEvent.change(within(panel).getByLabelText('Bots in plan'), { target: { value: '' } });
    fireEvent.change(within(panel).getByLabelText('Customer name'), { target: { value: '  ' } });
    expect(save).toBeDisabled();
    fireEvent.change(within(panel).getByLabelText('Customer name'), { target: { value: ' Rising ' } });
    fireEvent.click(save);
    await settleAnswers();
    expect(sent(calls, 'PATCH')).toEqual(['/admin/accounts/acc_1 {"name":"Rising","plan":"pro","maxInstances":0,"maxUsers":5}']);
  });

  it('users: the owner gets a new token but no off switch; a turned-off user reads "User, off" and turns on; the token shows until Done', async () => {
    const calls = serve((call) => (call.path === '/admin/users/u1/token' ? { status: 200, body: { token: 'usr_new' } } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    const panel = await openAccount('Ragnarok Rising');
    const [ownerLine, userLine] = within(panel).getAllByRole('listitem') as [HTMLElement, HTMLElement];
    expect(ownerLine).toHaveTextContent(/^anna OwnerNew token$/);
    expect(userLine).toHaveTextContent(/^carl User, offNew tokenTurn on$/);
    fireEvent.click(within(userLine).getByRole('button', { name: 'Turn on' }));
    await settleAnswers();
    fireEvent.click(within(ownerLine).getByRole('button', { name: 'New token' }));
    await settleAnswers();
    expect(within(panel).getByText('New token for anna')).toBeInTheDocument();
    expect(within(panel).getByText('usr_new')).toBeInTheDocument();
    fireEvent.click(within(panel).getByRole('button', { name: 'Done' }));
    expect(within(panel).queryByText('usr_new')).toBeNull();
    expect([...sent(calls, 'PATCH'), ...sent(calls, 'POST')]).toEqual(['/admin/users/u2 {"disabled":false}', '/admin/users/u1/token']);
    expect(calls.filter((call) => call.path.endsWith('/users')).length).toBe(2);
  });

  it('a failed users load shows its error instead of an empty list', async () => {
    serve((call) => (call.path.endsWith('/users') ? { status: 500, body: { error: 'Users are down.' } } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    const panel = await openAccount('Ragnarok Rising');
    expect(within(panel).getByRole('alert')).toHaveTextContent('Users are down.');
    expect(within(panel).getByRole('button', { name: 'Try again' })).toBeInTheDocument();
  });

  it('a confirmed Turn off that fails closes the question, keeps the account on and shows why', async () => {
    const calls = serve((call) => (call.method === 'PATCH' ? { status: 500, body: { error: 'The service ran into an error. Try again.' } } : undefined));
    render(<AccountsScreen />, { wrapper });
    await settleAnswers();
    const panel = await openAccount('Ragnarok Rising');
    fireEvent.click(within(panel).getByRole('button', { name: 'Turn off…' }));
    expect(within(panel).getByText('Sign everyone on it out? Their bots stay theirs.')).toBeInTheDocument();
    fireEvent.click(within(panel).getByRole('button', { name: 'Turn off' }));
    await settleAnswers();
    expect(sent(calls, 'PATCH')).toEqual(['/admin/accounts/acc_1 {"disabled":true}']);
    expect(within(panel).queryByText('Sign everyone on it out? Their bots stay theirs.')).toBeNull();
    expect(within(panel).getByText('Turning it off signs everyone on it out.')).toBeInTheDocument();
    expect(within(panel).getAllByRole('alert')[0]).toHaveTextContent('The service ran into an error. Try again.');
    expect(listLoads(calls)).toBe(1);
  });
});
