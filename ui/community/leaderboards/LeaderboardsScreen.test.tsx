import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type Answer, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { settleAnswers } from '../../core/testing/settle.ts';
import { LeaderboardsScreen, pageCount } from './LeaderboardsScreen.tsx';

const viewer = sessionFixture({ permissions: ['requests.view'] });
const board = [
  { xuid: '1', gamertag: '<b>Rex</b>', value: 10 },
  { xuid: '2', gamertag: null, value: 50 },
  { xuid: '3', gamertag: 'Dodo', value: 5 },
  { xuid: '4', gamertag: 'Ptera', value: 1 },
];

function serve(extra?: AnswerOverride): RecordedCall[] {
  return stubService(serviceBase, withOverride(extra, (call) => {
    if (call.path === '/account/economy') return { status: 200, body: { settings: { currency: 'Gems' } } };
    if (call.path.startsWith('/account/economy/leaderboard')) return { status: 200, body: board };
    if (call.path.startsWith('/account/economy/seasons')) return { status: 200, body: [] };
    if (call.path.startsWith('/account/economy/ledger')) return { status: 200, body: { total: 51, page: 0, pageSize: 50, rows: [] } };
    return { status: 404, body: { error: 'no' } };
  }));
}

describe('Leaderboards', () => {
  it.each([
    [50, 50, 1],
    [51, 50, 2],
    [0, 50, 1],
    [10, 0, 1],
  ])('%i entries of %i a page make %i pages', (total, size, pages) => {
    expect(pageCount(total, size)).toBe(pages);
  });

  it('places come from the order, the first three bold; no gamertag reads Unknown with the XUID tooltip', async () => {
    serve();
    render(<LeaderboardsScreen />, { wrapper: withSession(viewer) });
    await settleAnswers();
    const rows = screen.getAllByRole('row').slice(1, 5);
    expect(rows.map((row) => row.textContent)).toEqual(['1<b>Rex</b>10 Gems', '2Unknown50 Gems', '3Dodo5 Gems', '4Ptera1 Gems']);
    expect(rows[2]?.querySelector('td')).toHaveClass('semibold');
    expect(rows[3]?.querySelector('td')).not.toHaveClass('semibold');
    expect(screen.getByText('Unknown').closest('td')).toHaveAttribute('title', 'XUID 2');
    expect(screen.getByText('Page 1 of 2')).toBeInTheDocument();
  });

  it('the newest board wins; the period stays while the points board shows', async () => {
    const slow: ((answer: Answer) => void)[] = [];
    const calls = serve((call) =>
      call.path === '/account/economy/leaderboard?board=points&period=all' && slow.length === 0
        ? new Promise<Answer>((resolve) => slow.push(resolve))
        : undefined,
    );
    render(<LeaderboardsScreen />, { wrapper: withSession(viewer) });
    await settleAnswers();
    fireEvent.click(screen.getByRole('radio', { name: 'Playtime' }));
    await settleAnswers();
    slow[0]?.({ status: 200, body: [{ xuid: '9', gamertag: 'Stale', value: 1 }] });
    await settleAnswers();
    expect(screen.queryByText('Stale')).toBeNull();
    fireEvent.change(screen.getByLabelText('Period'), { target: { value: 'week' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Gems' }));
    await settleAnswers();
    expect(calls.filter((call) => call.path.includes('leaderboard')).at(-1)?.path).toBe('/account/economy/leaderboard?board=points&period=week');
  });

  it('a failed ledger read reads Nothing yet.; another kind goes back to the first page', async () => {
    let failLedger = false;
    const calls = serve((call) => (failLedger && call.path.startsWith('/account/economy/ledger') ? { status: 500, body: { error: 'down' } } : undefined));
    render(<LeaderboardsScreen />, { wrapper: withSession(viewer) });
    await settleAnswers();
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await settleAnswers();
    expect(calls.at(-1)?.path).toBe('/account/economy/ledger?page=1');
    failLedger = true;
    fireEvent.change(screen.getByLabelText('Kind'), { target: { value: 'kit' } });
    await settleAnswers();
    expect(calls.at(-1)?.path).toBe('/account/economy/ledger?page=0&reason=kit');
    expect(screen.getByText('Nothing yet.')).toBeInTheDocument();
  });

  it('without requests.view: the empty state and no request', async () => {
    const calls = serve();
    render(<LeaderboardsScreen />, { wrapper: withSession(sessionFixture({ owner: false, permissions: [] })) });
    await settleAnswers();
    expect(screen.getByText("You can't see this")).toBeInTheDocument();
    expect(calls).toHaveLength(0);
  });
});
