import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { PLAYER_SEARCH_DELAY_MS, PlayersScreen } from './PlayersScreen.tsx';
import { commandText, earlierTribes, playerPageCount } from './player-rules.ts';

const live = liveFixture({ servers: [serverRecord('s1', 'Island PvE')] });
const rex = {
  key: 'x:1',
  online: true,
  gamertag: '<b>Rex</b>',
  name: 'Rexy',
  tribe: 'Alpha',
  tribes: [{ tribe: 'Alpha' }, { tribe: 'Alpha' }, { tribe: 'Old' }],
  servers: [{ serverId: 's1', server: 'Island PvE', online: true }, { serverId: 's2', server: 'Rag', online: true }],
  lastSeen: '2025-03-03T11:00:00Z',
};
const detail = { ...rex, xuid: null, firstSeen: '2025-01-01T10:00:00Z', servers: [], tribes: [], requests: [{ id: 'r', command: 'kit', name: 'Starter', server: 'Island PvE', status: 'odd', at: '2025-03-03T11:00:00Z' }], actions: [] };

function open(): RecordedCall[] {
  const calls = stubService(serviceBase, (call) => {
    if (call.path.startsWith('/account/trends/players')) return { status: 200, body: { from: '2025-03-03T00:00:00Z', stepSec: 900, values: [] } };
    if (call.path.startsWith('/account/players/detail')) return { status: 200, body: detail };
    if (call.path.startsWith('/account/players')) return { status: 200, body: { players: [rex], total: 51, pageSize: 50, onlineNow: 1 } };
    return { status: 200, body: { settings: { currency: 'Gems' } } };
  });
  renderInFrame(<PlayersScreen />, { session: sessionFixture({ permissions: ['requests.view'] }), live });
  return calls;
}

const listCalls = (calls: RecordedCall[]) => calls.filter((call) => call.path.startsWith('/account/players?')).map((call) => call.path);

beforeEach(() => vi.useFakeTimers());

describe('player rules', () => {
  it.each([
    [50, 50, 1],
    [51, 50, 2],
    [5, 0, 1],
  ])('%i players at %i a page: %i pages', (total, size, pages) => {
    expect(playerPageCount(total, size)).toBe(pages);
  });

  it('counts earlier tribes once each; writes commands as typed', () => {
    expect(earlierTribes(rex)).toBe(1);
    expect([commandText('kit', 'Starter'), commandText('tp', 'Base'), commandText('top', 'x')]).toEqual(['/kit Starter', '/tp Base', '/top']);
  });
});

describe('Players screen', () => {
  it('one trimmed search 300 ms after typing, back on page 1; spaces alone are no filter', async () => {
    const calls = open();
    await settle(0);
    expect(document.querySelector('.page-status')?.textContent).toBe('1 online now. 51 seen on your servers.');
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await settle(0);
    fireEvent.change(screen.getByLabelText('Search players'), { target: { value: 'r' } });
    fireEvent.change(screen.getByLabelText('Search players'), { target: { value: ' rex ' } });
    await settle(PLAYER_SEARCH_DELAY_MS);
    expect(listCalls(calls)).toEqual(['/account/players?q=&status=all&page=0', '/account/players?q=&status=all&page=1', '/account/players?q=rex&status=all&page=0']);
    fireEvent.change(screen.getByLabelText('Search players'), { target: { value: '   ' } });
    await settle(PLAYER_SEARCH_DELAY_MS);
    expect(document.querySelector('.page-status')?.textContent).toContain('seen on your servers');
  });

  it('polls every 20 s; a row opens its panel, markup stays text, a second click closes it', async () => {
    const calls = open();
    await settle(0);
    await settle(20_000);
    expect(listCalls(calls)).toHaveLength(2);
    expect(screen.getByText('On Island PvE, Rag')).toBeInTheDocument();
    fireEvent.click(screen.getByText('<b>Rex</b>'));
    await settle(0);
    expect(screen.getByRole('heading', { name: '<b>Rex</b>' })).toBeInTheDocument();
    expect(screen.getByText('Not known yet')).toBeInTheDocument();
    expect(screen.getByText(/Not until their XUID is known/)).toBeInTheDocument();
    expect(screen.getByText('/kit Starter')).toBeInTheDocument();
    expect(screen.getByText('Running')).toBeInTheDocument();
    expect(screen.queryByText('Moderation')).toBeNull();
    expect(screen.getByText('Not seen in a tribe.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Everything about this player in Logs' })).toHaveAttribute('href', expect.stringContaining('player=x%3A1&name=%3Cb%3ERex%3C%2Fb%3E'));
    fireEvent.click(screen.getAllByText('<b>Rex</b>')[0] as HTMLElement);
    expect(screen.queryByText('Not known yet')).toBeNull();
  });
});
