import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { newHunt, type Hunt } from './hunt-form.ts';
import { HuntsScreen } from './HuntsScreen.tsx';

const base = 'http://127.0.0.1:8080';
const hunt = (id: string, name: string, change: Partial<Hunt> = {}): Hunt => ({ ...newHunt('s1'), id, name, ...change });
const fullFeed = () => ({
  hunts: [hunt('h1', 'Weekend', { enabled: true, nextRunAt: new Date(Date.now() + 2 * 3_600_000).toISOString(), lastRunAt: '2026-01-01T00:00:00.000Z', areas: [{ name: 'Redwoods', lat: 50, lon: 50, radius: 3 }] }), hunt('h2', 'Dig', { kind: 'purlovia', serverId: 'gone' })],
  giveaways: [],
  pools: [{ id: 'p1', name: 'Metal', entries: [{}, {}] }],
  runs: [
    { id: 'r2', kind: 'hunt', refId: 'h1', status: 'done', createdAt: new Date(Date.now() - 60_000).toISOString(), lat: 45.26, lon: 60, hintLat: 44, hintLon: 61, loot: '200 Metal Ingot' },
    { id: 'r1', kind: 'hunt', refId: 'h1', status: 'failed', createdAt: new Date(Date.now() - 3_600_000).toISOString(), lat: null, lon: null, detail: "Couldn't find open ground." },
    { id: 'r0', kind: 'giveaway', refId: 'h1', status: 'done', createdAt: new Date().toISOString() },
  ],
  servers: [{ id: 's1', name: 'Island' }, { id: 's2', name: 'Scorched' }],
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderScreen(answer: (call: RecordedCall) => Answer | undefined = () => undefined, feed: object = fullFeed(), session: Session = sessionFixture({ owner: true })): RecordedCall[] {
  const calls = stubService(base, (call) => {
    const scripted = answer(call);
    if (scripted) return scripted;
    if (call.method === 'GET') return { status: 200, body: feed };
    if (call.method === 'DELETE' || call.path.endsWith('/run')) return { status: 204 };
    return { status: 200, body: { ...(JSON.parse(call.body ?? '{}') as object), id: call.method === 'PATCH' ? call.path.split('/').pop() : 'h9' } };
  });
  const Session = withSession(session);
  render(
    <Session>
      <HuntsScreen />
    </Session>,
  );
  return calls;
}

async function settle(): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}
const openHunt = (name: string) => fireEvent.click(within(screen.getByRole('group', { name: 'Hunts' })).getByText(name));
const sentBody = (calls: RecordedCall[], method: string) => JSON.parse(calls.find((call) => call.method === method)?.body ?? '{}') as Record<string, unknown>;

describe('Scavenger hunt', () => {
  it('without servers there is no New hunt and the empty state asks for a server first', async () => {
    renderScreen(undefined, { hunts: [], giveaways: [], pools: [], runs: [], servers: [] });
    await settle();
    expect(screen.queryByRole('button', { name: 'New hunt' })).toBeNull();
    expect(screen.getByText("Add a server first: a hunt runs on one server, with that server's bot.")).toBeTruthy();
  });

  it('a new hunt starts from the defaults; purlovia shows the level, a 0 hint warns, the webhook goes trimmed', async () => {
    const calls = renderScreen();
    await settle();
    expect(screen.getByText('Unknown server, Purlovia')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'New hunt' }));
    expect(screen.getByText('Add at least one area, in lat/lon as the in-game map shows it.')).toBeTruthy();
    expect(screen.getByText('Off: only runs when you press Run now')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('Weekend box hunt'), { target: { value: 'Box' } });
    fireEvent.click(screen.getByRole('radio', { name: /Buried Purlovia/ }));
    expect(screen.getByLabelText('Purlovia level')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: /Storage box/ }));
    expect(screen.queryByLabelText('Purlovia level')).toBeNull();
    fireEvent.change(screen.getByLabelText('How far off the posted spot is'), { target: { value: '0' } });
    expect(screen.getByText(': 0 posts the exact spot')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Discord webhook URL'), { target: { value: '  https://discord.com/api/webhooks/1/abc  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create hunt' }));
    await settle();
    expect(sentBody(calls, 'POST')).toEqual({ ...newHunt('s1'), name: 'Box', hintRadius: 0, webhookUrl: 'https://discord.com/api/webhooks/1/abc' });
  });

  it('shows the runs of the open hunt; Run now waits for saved changes, then sets the status line', async () => {
    const calls = renderScreen();
    await settle();
    openHunt('Weekend');
    expect(screen.getByText('On: every 6 hours')).toBeTruthy();
    expect(screen.getByText('Next run in 2 h')).toBeTruthy();
    expect(screen.getByText('45.3, 60.0')).toBeTruthy();
    expect(screen.getByText('posted as 44, 61')).toBeTruthy();
    expect(screen.getByText("Couldn't find open ground.").className).toBe('tone-text-err');
    expect(within(screen.getByRole('region', { name: 'Recent runs' })).getAllByRole('row')).toHaveLength(3);

    fireEvent.change(screen.getByPlaceholderText('Weekend box hunt'), { target: { value: 'Weekend 2' } });
    const runNow = screen.getByRole<HTMLButtonElement>('button', { name: 'Run now' });
    expect(runNow.disabled).toBe(true);
    expect(runNow.title).toBe('Save your changes first');
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settle();
    const saved = sentBody(calls, 'PATCH');
    expect(saved.nextRunAt).toBeUndefined();
    expect(saved.id).toBeUndefined();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Run now' }).disabled).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Run now' }));
    await settle();
    expect(calls.some((call) => call.method === 'POST' && call.path === '/account/hunts/h1/run' && call.body === '{}')).toBe(true);
    expect(screen.getByText('Sent to the bot. It takes a minute or two; the result shows below.')).toBeTruthy();
  });

  it('opening another hunt drops unsaved changes; a refused run shows its error', async () => {
    renderScreen((call) => (call.path.endsWith('/run') ? { status: 409, body: { error: 'The bot is busy.' } } : undefined));
    await settle();
    openHunt('Weekend');
    fireEvent.change(screen.getByPlaceholderText('Weekend box hunt'), { target: { value: 'Changed' } });
    openHunt('Dig');
    openHunt('Weekend');
    expect(screen.getByPlaceholderText<HTMLInputElement>('Weekend box hunt').value).toBe('Weekend');
    fireEvent.click(screen.getByRole('button', { name: 'Run now' }));
    await settle();
    expect(screen.getByText('The bot is busy.')).toBeTruthy();
  });
});
