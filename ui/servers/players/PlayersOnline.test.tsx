import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService, type RecordedCall } from '../../core/testing/fake-service.ts';
import { botRecord, serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { TREND_POLL_MS } from '../../shared/charts/use-trend.ts';
import { PlayersOnline } from './PlayersOnline.tsx';

const live = liveFixture({
  servers: [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Ragnarok')],
  bots: [botRecord('b1', { serverId: 's2' })],
});
const trend = { from: '2025-03-03T00:00:00Z', stepSec: 900, values: [4, null, 9] };
const answerFor = (call: RecordedCall) => {
  const query = new URLSearchParams(call.path.split('?')[1]);
  return { status: 200, body: { ...trend, serverId: query.get('serverId'), range: query.get('range') } };
};

function open(listServerId = '', answer: (call: RecordedCall) => { status: number; body: unknown } = answerFor) {
  const calls = stubService(serviceBase, answer);
  renderInFrame(<PlayersOnline listServerId={listServerId} />, { session: sessionFixture({ permissions: ['requests.view'] }), live });
  return () => calls.map((call) => call.path);
}

beforeEach(() => vi.useFakeTimers());

describe('Players online chart', () => {
  it('shows the first server with a bot, then the one picked, over the span picked, asking again every minute', async () => {
    const paths = open();
    await settle(0);
    expect(screen.getByRole('img', { name: 'Players online on Ragnarok, last 24 hours' })).toHaveAccessibleDescription(/latest 9/);
    fireEvent.click(screen.getByRole('radio', { name: '7 days' }));
    await settle(0);
    expect(screen.getByRole('img', { name: 'Players online on Ragnarok, last 7 days' })).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Server in the chart'), { target: { value: 's1' } });
    await settle(0);
    await settle(TREND_POLL_MS);
    expect(paths()).toEqual([
      '/account/trends/players?serverId=s2&range=24h',
      '/account/trends/players?serverId=s2&range=7d',
      '/account/trends/players?serverId=s1&range=7d',
      '/account/trends/players?serverId=s1&range=7d',
    ]);
  });

  it('follows the server the list is narrowed to; a failure says so and tries again', async () => {
    let fail = true;
    const paths = open('s1', (call) => (fail ? { status: 500, body: { error: 'Down for a moment.' } } : answerFor(call)));
    await settle(0);
    expect(paths()).toEqual(['/account/trends/players?serverId=s1&range=24h']);
    expect(screen.getByText("Couldn't load players online: Down for a moment.")).toBeInTheDocument();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle(0);
    expect(screen.getByRole('img', { name: 'Players online on Island PvE, last 24 hours' })).toBeInTheDocument();
  });
});
