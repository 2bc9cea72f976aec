import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { InstanceMap } from '../../core/live-types.ts';
import { serviceBase, stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { instanceMap, liveView } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import type { AccountEntry } from '../accounts-list.ts';
import type { AdminBotRecord, BotEvent, CustomerServer } from './board-types.ts';
import { BotBoard } from './BotBoard.tsx';
import { noServersText } from './BoardSidePanel.tsx';
import { adminBot } from './testing/board-fixtures.ts';

function account(id: string, name: string, disabled = false): AccountEntry {
  return { id, name, owner: null, plan: 'pro', expiresAt: null, daysLeft: null, instancesUsed: 0, maxInstances: 5, maxUsers: 3, disabled };
}

interface World {
  bots: AdminBotRecord[];
  accounts: AccountEntry[];
  servers: CustomerServer[] | 'fail';
  events: (query: URLSearchParams) => BotEvent[];
  change: (call: RecordedCall) => Answer;
  boardLoads: number;
  failBoard: boolean;
  setInstances: (instances: InstanceMap) => void;
}

const event = (n: number): BotEvent => ({ id: `act_${n}`, at: '2026-03-02T11:00:00Z', kind: 'state', detail: 'running', by: '' });

function renderBoard(change: Partial<World> = {}): { world: World; calls: RecordedCall[] } {
  const world: World = {
    bots: [adminBot('b-alpha', { serverId: 's1', server: 'Island' }), adminBot('b-pool', { accountId: null, account: null, windowsUser: 'bot09' })],
    accounts: [account('acc_a', 'Alpha'), account('acc_b', 'Beta', true)],
    servers: [{ id: 's1', name: 'Island', instances: [{ id: 'b-alpha' }], nitradoServiceId: '1', nitradoStatus: 'started' }],
    events: () => [event(1)],
    change: () => ({ status: 204 }),
    boardLoads: 0,
    failBoard: false,
    setInstances: () => undefined,
    ...change,
  };
  const calls = stubService(serviceBase, (call) => {
    const url = new URL(serviceBase + call.path);
    if (call.method !== 'GET') return world.change(call);
    if (url.pathname === '/admin/instances') {
      world.boardLoads++;
      return world.failBoard ? { status: 500, body: { error: 'The board is down.' } } : { status: 200, body: world.bots };
    }
    if (url.pathname === '/admin/accounts') return { status: 200, body: world.accounts };
    if (url.pathname.endsWith('/servers')) return world.servers === 'fail' ? { status: 500, body: { error: 'Servers are down.' } } : { status: 200, body: world.servers };
    if (url.pathname.endsWith('/events')) return { status: 200, body: world.events(url.searchParams) };
    return { status: 404, body: { error: 'no' } };
  });
  const { showLive } = renderInFrame(<BotBoard />, { session: sessionFixture({ admin: true }) });
  world.setInstances = (instances) => showLive(liveFixture({ instances }));
  return { world, calls };
}

const rowOf = (text: string) => within(screen.getByRole('table', { name: 'Bots' })).getByText(text).closest<HTMLElement>('[role="row"]') as HTMLElement;
const panel = () => screen.getByRole('region');
const changes = (calls: RecordedCall[]) => calls.filter((call) => call.method !== 'GET').map((call) => `${call.method} ${call.path} ${call.body ?? ''}`.trim());

async function openBot(text: string) {
  fireEvent.click(rowOf(text));
  await settle();
}

beforeEach(() => vi.useFakeTimers());

describe('the bot board', () => {
  it('shows every bot with the header counts, and the pool bot as “Pool”', async () => {
    renderBoard();
    expect(screen.getByText('Loading…')).toBeTruthy();
    await settle();
    expect(screen.getByText('2 of 2 running. 1 in the pool.')).toBeTruthy();
    expect(within(rowOf('bot09')).getByText('Pool')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'In the pool 1' })).toBeTruthy();
  });

  it('loads the board again 1.2 s after the last live change', async () => {
    const { world } = renderBoard();
    await settle();
    const loads = world.boardLoads;
    act(() => world.setInstances(instanceMap(liveView('b-alpha', { state: 'crashed' }))));
    await settle(1_000);
    act(() => world.setInstances(instanceMap(liveView('b-alpha', { state: 'running' }))));
    await settle(1_000);
    expect(world.boardLoads).toBe(loads);
    await settle(200);
    expect(world.boardLoads).toBe(loads + 1);
  });

  it('a failed load keeps the rows and offers Try again', async () => {
    const { world } = renderBoard();
    await settle();
    world.failBoard = true;
    await settle(15_000);
    expect(screen.getByRole('alert').textContent).toContain('The board is down.');
    expect(rowOf('bot09')).toBeTruthy();
    world.failBoard = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('the side panel', () => {
  it('asks before moving a bot to another customer; Keep sends nothing', async () => {
    const { calls } = renderBoard();
    await settle();
    await openBot('Island');
    const customer = within(panel()).getByLabelText('Customer');
    customer.focus();
    expect(within(customer).getByRole('option', { name: 'Beta (off)' })).toBeTruthy();
    fireEvent.change(customer, { target: { value: 'acc_b' } });
    expect(within(panel()).getByText('Move it from Alpha to Beta? Its game closes.')).toBeTruthy();
    fireEvent.click(within(panel()).getByRole('button', { name: 'Keep' }));
    expect(changes(calls)).toEqual([]);
    expect(document.activeElement).toBe(customer);
    fireEvent.change(customer, { target: { value: 'acc_b' } });
    fireEvent.click(within(panel()).getByRole('button', { name: 'Move' }));
    await settle();
    expect(changes(calls)).toEqual(['PATCH /admin/instances/b-alpha {"accountId":"acc_b"}']);
    expect(within(panel()).queryByText(/Its game closes/)).toBeNull();
  });

  it('a failed Take back leaves the question open with the error on top', async () => {
    const { calls } = renderBoard({ change: () => ({ status: 409, body: { error: 'Nope, not now.' } }) });
    await settle();
    await openBot('Island');
    fireEvent.change(within(panel()).getByLabelText('Customer'), { target: { value: '' } });
    expect(within(panel()).getByText('Take it back from Alpha? Its game closes.')).toBeTruthy();
    fireEvent.click(within(panel()).getByRole('button', { name: 'Take back' }));
    await settle();
    expect(changes(calls)).toEqual(['PATCH /admin/instances/b-alpha {"accountId":null}']);
    expect(within(panel()).getByRole('alert').textContent).toBe('Nope, not now.');
    expect(within(panel()).getByText('Take it back from Alpha? Its game closes.')).toBeTruthy();
  });

  it('keeps the panel open when the search hides its bot; Escape empties the search first, then closes the panel', async () => {
    renderBoard();
    await settle();
    await openBot('bot09');
    const search = screen.getByRole('searchbox', { name: 'Search' });
    fireEvent.change(search, { target: { value: 'island' } });
    expect(screen.queryByText('Pool')).toBeNull();
    expect(panel()).toBeTruthy();
    fireEvent.keyDown(search, { key: 'Escape' });
    expect((search as HTMLInputElement).value).toBe('');
    expect(panel()).toBeTruthy();
    fireEvent.keyDown(search, { key: 'Escape' });
    expect(screen.queryByRole('region')).toBeNull();
  });

  it('gives a pool bot to a customer at once', async () => {
    const { calls } = renderBoard();
    await settle();
    await openBot('bot09');
    expect(within(panel()).queryByLabelText('Server')).toBeNull();
    fireEvent.change(within(panel()).getByLabelText('Customer'), { target: { value: 'acc_a' } });
    await settle();
    expect(changes(calls)).toEqual(['PATCH /admin/instances/b-pool {"accountId":"acc_a"}']);
  });

  it('shows a failed server load as an error, never as “no servers yet”', async () => {
    renderBoard({ servers: 'fail' });
    await settle();
    await openBot('Island');
    expect(within(panel()).getByRole('alert').textContent).toContain('Servers are down.');
    expect(within(panel()).queryByText(noServersText)).toBeNull();
  });

  it('takes a bot off its server with its customer named', async () => {
    const { calls } = renderBoard();
    await settle();
    await openBot('Island');
    fireEvent.change(within(panel()).getByLabelText('Server'), { target: { value: '' } });
    await settle();
    expect(changes(calls)).toEqual(['PATCH /admin/instances/b-alpha {"accountId":"acc_a","serverId":null}']);
    expect(within(panel()).queryByText(noServersText)).toBeNull();
  });

  it('says when the customer has no servers yet', async () => {
    renderBoard({ servers: [] });
    await settle();
    await openBot('Island');
    expect(within(panel()).getByText(noServersText)).toBeTruthy();
  });

  it('pages the log with Older while pages come full, and drops the button after an empty page', async () => {
    const { calls } = renderBoard({
      events: (query) => (query.get('before') === null ? Array.from({ length: 100 }, (_, i) => event(200 - i)) : []),
    });
    await settle();
    await openBot('Island');
    fireEvent.click(within(panel()).getByRole('button', { name: 'Older' }));
    await settle();
    expect(calls.some((call) => call.path === '/admin/instances/b-alpha/events?limit=100&before=act_101')).toBe(true);
    expect(within(panel()).queryByRole('button', { name: 'Older' })).toBeNull();
    expect(within(panel()).getAllByText('Is running')).toHaveLength(100);
  });
});
