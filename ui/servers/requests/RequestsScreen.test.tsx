import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { RequestsScreen } from './RequestsScreen.tsx';
import { deliveryText, REQUESTS_POLL_MS, requestResult, serverLabel, type RequestRecord } from './request-rules.ts';

const live = liveFixture({ servers: [serverRecord('s1', 'Island PvE')] });

const request = (fields: Partial<RequestRecord>): RequestRecord => ({
  id: 'r1',
  at: '2025-03-03T11:00:00Z',
  player: { name: 'Rex', tribe: '' },
  command: 'points',
  kit: '',
  serverId: 's1',
  status: 'done',
  total: 0,
  done: 0,
  detail: null,
  rawDetail: null,
  ...fields,
});

const kit = request({
  id: 'kit',
  player: { name: '<b>Rex</b>', tribe: '<i>Alpha</i>' },
  command: 'kit',
  kit: 'Tamer',
  status: 'delivering',
  total: 5,
  done: 3,
  detail: '<script>3 of 5 delivered</script>',
  rawDetail: '<b>Rex</b> (123): /kit Tamer',
});
const teleport = request({ id: 'tp', player: null, command: 'tp', kit: '<Volcano>', serverId: 'gone', status: 'teleporting' });
const removed = request({ id: 'top', command: 'top', serverId: null });

function open(answer: (call: RecordedCall) => Answer, permissions: string[] = ['requests.view']): RecordedCall[] {
  const calls = stubService(serviceBase, answer);
  renderInFrame(<RequestsScreen />, { session: sessionFixture({ permissions }), live });
  return calls;
}

const rowOf = (id: string) => screen.getAllByRole('row')[1 + [kit, teleport, removed].findIndex((each) => each.id === id)] as HTMLElement;

beforeEach(() => vi.useFakeTimers());

describe('request rules', () => {
  it.each([
    ['kit', 'done', 'Delivered', 'ok'],
    ['kit', 'failed', 'Failed', 'err'],
    ['kit', 'delivering', 'Delivering', 'warn'],
    ['tp', 'done', 'Teleported', 'ok'],
    ['tp', 'queued', 'Teleporting', 'warn'],
    ['points', 'done', 'Done', 'ok'],
    ['points', 'failed', 'Failed', 'err'],
    ['points', '', 'Running', 'warn'],
  ])('/%s %j reads %s (%s)', (command, status, label, tone) => {
    expect(requestResult(command, status)).toEqual({ label, tone });
  });

  it.each([
    [{ command: 'kit', total: 5, done: 3 }, '3 of 5 dinos'],
    [{ command: 'kit', total: 2, done: 2 }, '2 of 2 dinos'],
    [{ command: 'kit', total: 0, done: 0 }, null],
    [{ command: 'tp', total: 4, done: 1 }, null],
  ])('delivery text of %j', (fields, text) => {
    expect(deliveryText(fields)).toBe(text);
  });

  it.each([
    ['s1', 'Island PvE'],
    ['gone', 'Removed server'],
    [null, 'Removed server'],
  ])('server %j is %s; nothing before the servers are known', (serverId, label) => {
    expect(serverLabel(serverId, new Map([['s1', 'Island PvE']]))).toBe(label);
    expect(serverLabel(serverId, null)).toBe('');
  });
});

describe('Requests screen', () => {
  it('draws the progress, results and outside text as text', async () => {
    open(() => ({ status: 200, body: [kit, teleport, removed] }));
    await settle(0);
    const kitRow = within(rowOf('kit'));
    expect(kitRow.getByText('<b>Rex</b>')).toBeInTheDocument();
    expect(kitRow.getByText('<i>Alpha</i>')).toBeInTheDocument();
    expect(kitRow.getByText('/kit Tamer')).toBeInTheDocument();
    expect(kitRow.getByText('Island PvE')).toBeInTheDocument();
    expect(kitRow.getByText('Delivering')).toBeInTheDocument();
    expect(kitRow.getByText('3 of 5 dinos')).toBeInTheDocument();
    expect(kitRow.getByText('<script>3 of 5 delivered</script>')).toHaveAttribute('title', '<script>3 of 5 delivered</script>');
    expect(kitRow.getByText('<b>Rex</b> (123): /kit Tamer')).toBeInTheDocument();
    expect(document.querySelector('tbody b, tbody i, tbody script')).toBeNull();

    const tpRow = within(rowOf('tp'));
    expect(tpRow.getByText('Unknown')).toBeInTheDocument();
    expect(tpRow.getByText('/tp <Volcano>')).toBeInTheDocument();
    expect(tpRow.getByText('Teleporting')).toBeInTheDocument();
    expect(tpRow.getByText('Removed server')).toBeInTheDocument();
    expect(rowOf('tp').querySelectorAll('.requests-sub')).toHaveLength(0);

    const topRow = within(rowOf('top'));
    expect(topRow.getByText('/top')).toBeInTheDocument();
    expect(topRow.getByText('Done')).toBeInTheDocument();
    expect(topRow.getByText('Removed server')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'See all in Logs' })).toHaveAttribute('href', expect.stringContaining('/logs?types=request'));
  });

  it('polls every 15 s and on Refresh; a failed load keeps the list beside the error, and Try again loads again', async () => {
    let answer: Answer = { status: 200, body: [kit] };
    const calls = open(() => answer);
    await settle(0);
    expect(calls.map((call) => call.path)).toEqual(['/account/requests?limit=25']);
    answer = { status: 200, body: [{ ...kit, status: 'done', done: 5 }] };
    await settle(REQUESTS_POLL_MS);
    expect(calls).toHaveLength(2);
    expect(screen.getByText('Delivered')).toBeInTheDocument();
    expect(screen.getByText('5 of 5 dinos')).toBeInTheDocument();
    answer = { status: 500, body: { error: 'The service ran into an error. Try again.' } };
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle(0);
    expect(calls).toHaveLength(3);
    expect(screen.getByText('The service ran into an error. Try again.')).toBeInTheDocument();
    expect(screen.getByText('5 of 5 dinos')).toBeInTheDocument();
    answer = { status: 200, body: [] };
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle(0);
    expect(screen.queryByText('The service ran into an error. Try again.')).toBeNull();
    expect(screen.getByText('No requests yet')).toBeInTheDocument();
  });

  it('keeps the placeholder rows under the error when nothing has loaded yet', async () => {
    open(() => 'network-failure');
    await settle(0);
    expect(screen.getByRole('button', { name: 'Try again' })).toBeInTheDocument();
    expect(document.querySelectorAll('.skeleton-row')).toHaveLength(5);
  });

  it('without the permission sends nothing and offers no actions', async () => {
    const calls = open(() => ({ status: 200, body: [] }), []);
    await settle(REQUESTS_POLL_MS);
    expect(calls).toEqual([]);
    expect(screen.getByText('Not available')).toBeInTheDocument();
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByRole('link')).toBeNull();
  });
});
