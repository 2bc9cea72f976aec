import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { DropPartyScreen } from './DropPartyScreen.tsx';
import { newGiveaway, type Giveaway } from './giveaway-form.ts';
import { GiveawaysScreen } from './GiveawaysScreen.tsx';

const base = 'http://127.0.0.1:8080';
const giveaway = (id: string, name: string, change: Partial<Giveaway> = {}): Giveaway => ({ ...newGiveaway(), id, name, ...change });
const feed = () => ({
  hunts: [],
  giveaways: [giveaway('g1', 'Friday', { serverIds: ['s1', 's2'], openMinutes: 1 }), giveaway('g2', 'Daily')],
  pools: [],
  runs: [
    { id: 'r3', kind: 'giveaway', refId: 'g1', status: 'open', createdAt: new Date().toISOString(), endsAt: new Date(Date.now() + 5 * 60_000).toISOString() },
    { id: 'r2', kind: 'giveaway', refId: 'g1', status: 'done', createdAt: new Date(Date.now() - 3_600_000).toISOString(), entries: 7, winner: { name: 'Ragnar', serverId: 's1' }, loot: 'Flak set' },
    { id: 'r1', kind: 'giveaway', refId: 'g1', status: 'done', createdAt: new Date(Date.now() - 7_200_000).toISOString(), winner: { name: 'Astrid', serverId: 'gone' } },
  ],
  servers: [{ id: 's1', name: 'Island' }, { id: 's2', name: 'Scorched' }],
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderScreen(answer: (call: RecordedCall) => Answer | undefined = () => undefined): RecordedCall[] {
  const calls = stubService(base, (call) => {
    const scripted = answer(call);
    if (scripted) return scripted;
    if (call.method === 'GET') return { status: 200, body: feed() };
    if (call.method === 'DELETE' || call.path.endsWith('/run')) return { status: 204 };
    return { status: 200, body: { ...(JSON.parse(call.body ?? '{}') as object), id: call.method === 'PATCH' ? call.path.split('/').pop() : 'g9' } };
  });
  const Session = withSession(sessionFixture({ owner: true }));
  render(
    <Session>
      <GiveawaysScreen />
    </Session>,
  );
  return calls;
}

async function settle(): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}
const openGiveaway = (name: string) => fireEvent.click(within(screen.getByRole('group', { name: 'Giveaways' })).getByText(name));

describe('Giveaway', () => {
  it('lists servers per giveaway; an empty server list blocks saving until a server is picked', async () => {
    const calls = renderScreen();
    await settle();
    expect(screen.getByText('2 servers')).toBeTruthy();
    expect(screen.getByText('All servers', { selector: '.list-row-second' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'New giveaway' }));
    fireEvent.change(screen.getByPlaceholderText('Friday night giveaway'), { target: { value: 'Weekly' } });
    const chips = screen.getByRole('group', { name: 'Servers' });
    fireEvent.click(within(chips).getByRole('button', { name: 'All servers' }));
    expect(screen.getByText('Pick at least one server.')).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Create giveaway' }).disabled).toBe(true);
    fireEvent.click(within(chips).getByRole('button', { name: 'Island' }));
    fireEvent.click(screen.getByRole('button', { name: 'Create giveaway' }));
    await settle();
    const sent = JSON.parse(calls.find((call) => call.method === 'POST')?.body ?? '{}') as Record<string, unknown>;
    expect(sent).toEqual({ ...newGiveaway(), name: 'Weekly', serverIds: ['s1'] });
  });

  it('shows open, won and lost-server runs; Run now says how long it is open', async () => {
    renderScreen();
    await settle();
    openGiveaway('Friday');
    const runs = within(screen.getByRole('region', { name: 'Recent runs' }));
    expect(runs.getByText('Open, closes in 5 min')).toBeTruthy();
    expect(runs.getByText(/Ragnar on Island/)).toBeTruthy();
    expect(runs.getByText('Flak set')).toBeTruthy();
    expect(runs.getByText('Astrid on another server')).toBeTruthy();
    expect(runs.getAllByText('0')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Run now' }));
    await settle();
    expect(screen.getByText('Open now. Players have 1 minute to type /enter.')).toBeTruthy();
  });

  it.each([
    ['opened', { status: 'open', endsAt: new Date(Date.now() + 60_000).toISOString() }, 'Open now. Players have 1 minute to type /enter.'],
    ['failed', { status: 'failed', detail: 'No bot was running on its servers, so it did not open.' }, 'No bot was running on its servers, so it did not open.'],
  ])('Run now says what the run did once it is listed: %s', async (_, outcome, line) => {
    let ran = false;
    renderScreen((call) => {
      if (call.path.endsWith('/run')) {
        ran = true;
        return { status: 204 };
      }
      if (call.method !== 'GET' || !ran) return undefined;
      const listed = feed();
      return { status: 200, body: { ...listed, runs: [{ id: 'r4', kind: 'giveaway', refId: 'g1', createdAt: new Date(Date.now() + 1000).toISOString(), ...outcome }, ...listed.runs] } };
    });
    await settle();
    openGiveaway('Friday');
    fireEvent.click(screen.getByRole('button', { name: 'Run now' }));
    await settle();
    expect(screen.getByRole('status').textContent).toBe(line);
  });

  it('the drop party says it is coming', () => {
    render(<DropPartyScreen />);
    expect(screen.getByText('Coming soon.')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Supply crates, dropped where you choose' })).toBeTruthy();
  });
});
