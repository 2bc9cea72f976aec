import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { WipeScreen } from './WipeScreen.tsx';
import { confirmText, type PastWipe } from './wipe-form.ts';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];

const past: PastWipe = { id: 'w1', at: '2026-03-01T10:00:00Z', what: ['playtime', 'kitClaims'], counts: { playtime: 1204 }, serverIds: ['s1', 'gone'], by: 'anna' };

function renderScreen(answer?: AnswerOverride, session: Session = sessionFixture()) {
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.path === '/account/wipe/history') return { status: 200, body: [past] };
    if (call.path === '/account/wipe/preview') return { status: 200, body: { playtime: 1204, kitClaims: 87 } };
    return { status: 200, body: { counts: { playtime: 1204, kitClaims: 87 } } };
  }));
  renderInFrame(<WipeScreen />, { session, live: liveFixture({ servers }) });
  return calls;
}

const box = (name: string | RegExp) => screen.getByRole('checkbox', { name });
const button = (name: string) => screen.getByRole<HTMLButtonElement>('button', { name });
const posts = (calls: RecordedCall[], path: string) => calls.filter((call) => call.method === 'POST' && call.path === path).map((call) => JSON.parse(call.body ?? 'null') as unknown);

beforeEach(() => vi.useFakeTimers());

describe('Wipe Management', () => {
  it('without the right it says so and asks nothing of the service', async () => {
    const calls = renderScreen(undefined, sessionFixture({ owner: false, permissions: ['requests.view'] }));
    await settle();
    expect(screen.getByText("You can't clear data")).toBeTruthy();
    expect(screen.getByText('Ask the account owner for the Wipe data permission.')).toBeTruthy();
    expect(calls).toEqual([]);
  });

  it('previews, asks for the exact word, wipes what was counted and reads the past wipes again', async () => {
    const calls = renderScreen();
    await settle();
    expect(screen.getByText('Playtime (1,204), Kit claims (0)')).toBeTruthy();
    expect(screen.getByText('Island PvE, ?, by anna')).toBeTruthy();
    expect(button('See what it clears').disabled).toBe(true);

    fireEvent.click(box('Playtime'));
    fireEvent.click(box('Kit claims'));
    // The season panel comes with the playtime, its box already ticked; the name may stay empty.
    expect((box('Keep the leaderboards as a past season') as HTMLInputElement).checked).toBe(true);
    fireEvent.click(button('See what it clears'));
    await settle();
    expect(screen.getByText("This clears 1,291 records on all servers. It can't be undone.")).toBeTruthy();
    expect(screen.getByText('1,204')).toBeTruthy();

    const word = screen.getByRole('textbox', { name: 'Type WIPE to confirm' });
    for (const typed of ['wipe', 'WIPE ', ' WIPE']) {
      fireEvent.change(word, { target: { value: typed } });
      expect(button('Clear it').disabled, typed).toBe(true);
    }
    fireEvent.change(word, { target: { value: 'WIPE' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Season name' }), { target: { value: 'Season 4' } });
    fireEvent.click(button('Clear it'));
    await settle();

    expect(posts(calls, '/account/wipe')).toEqual([{ what: ['playtime', 'kitClaims'], serverIds: null, keepSeason: true, seasonName: 'Season 4', confirm: 'WIPE' }]);
    expect(screen.getByRole('status').textContent).toBe('Cleared: Playtime (1,204), Kit claims (87).');
    expect((box('Playtime') as HTMLInputElement).checked).toBe(false);
    expect(button('See what it clears')).toBeTruthy();
    expect(calls.filter((call) => call.path === '/account/wipe/history')).toHaveLength(2);
  });

  it('any change to the kinds or servers drops the preview and the typed word', async () => {
    renderScreen();
    await settle();
    fireEvent.click(box('Moderation log'));
    fireEvent.click(box('All servers'));
    expect(button('See what it clears').disabled).toBe(true);
    fireEvent.click(box('Scorched PvP'));
    fireEvent.click(button('See what it clears'));
    await settle();
    fireEvent.change(screen.getByRole('textbox', { name: 'Type WIPE to confirm' }), { target: { value: 'WIPE' } });
    fireEvent.click(box('Tribe history'));
    expect(screen.queryByRole('textbox', { name: 'Type WIPE to confirm' })).toBeNull();
    fireEvent.click(box('Tribe history'));
    // Back to the same choice: a new preview is needed, and the word is typed again.
    expect(screen.queryByRole('textbox', { name: 'Type WIPE to confirm' })).toBeNull();
  });

  it('a failed wipe shows its text and keeps the preview and the choices', async () => {
    renderScreen((call) => (call.path === '/account/wipe' ? { status: 400, body: { error: 'Type WIPE to confirm.' } } : undefined));
    await settle();
    fireEvent.click(box('Playtime'));
    fireEvent.click(button('See what it clears'));
    await settle();
    fireEvent.change(screen.getByRole('textbox', { name: 'Type WIPE to confirm' }), { target: { value: 'WIPE' } });
    fireEvent.click(button('Clear it'));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Type WIPE to confirm.');
    expect((box('Playtime') as HTMLInputElement).checked).toBe(true);
    expect(button('Clear it').disabled).toBe(false);
  });

  it('a failed read of the past wipes shows its error, not "None yet."', async () => {
    renderScreen((call) => (call.path === '/account/wipe/history' ? { status: 500, body: { error: 'The service ran into an error.' } } : undefined));
    await settle();
    expect(screen.getByText("Couldn't load the past wipes: The service ran into an error.")).toBeTruthy();
    expect(screen.queryByText('None yet.')).toBeNull();
  });

  it('a user limited to some servers clears only per-server kinds on servers they tick', async () => {
    const calls = renderScreen(undefined, sessionFixture({ owner: false, permissions: ['data.wipe'], serverIds: ['s1'] }));
    await settle();
    for (const name of ['Points balances', 'Points history', 'App sign-ins', 'Past seasons']) expect((box(new RegExp(`^${name}`)) as HTMLInputElement).disabled, name).toBe(true);
    expect(screen.queryByRole('checkbox', { name: 'All servers' })).toBeNull();
    expect(screen.queryByRole('checkbox', { name: 'Scorched PvP' })).toBeNull();
    fireEvent.click(box('Playtime'));
    expect(button('See what it clears').disabled).toBe(true);
    fireEvent.click(box('Island PvE'));
    fireEvent.click(button('See what it clears'));
    await settle();
    expect(posts(calls, '/account/wipe/preview')).toEqual([{ what: ['playtime'], serverIds: ['s1'], keepSeason: true, seasonName: '' }]);
    expect(screen.getByText("This clears 1,291 records on Island PvE. It can't be undone.")).toBeTruthy();
  });
});

describe('the confirmation sentence', () => {
  const name = (id: string) => ({ s1: 'Island PvE', s2: 'Scorched PvP' })[id] ?? '?';
  it.each([
    ['one record', { playtime: 1 }, ['playtime'], ['s1'], "This clears 1 record on Island PvE. It can't be undone."],
    ['none', { playtime: 0 }, ['playtime'], null, "This clears 0 records on all servers. It can't be undone."],
    ['two servers', { playtime: 3, moderation: 2 }, ['playtime', 'moderation'], ['s1', 's2'], "This clears 5 records on Island PvE, Scorched PvP. It can't be undone."],
    ['account-wide only', { balances: 40 }, ['balances'], ['s1'], "This clears 40 records everywhere. It can't be undone."],
    ['mixed', { balances: 40, playtime: 2, seasons: 1 }, ['playtime', 'balances', 'seasons'], ['s1'], "This clears 43 records on Island PvE, and Points balances and Past seasons everywhere. It can't be undone."],
  ] as const)('%s', (_name, counts, what, serverIds, expected) => {
    expect(confirmText(counts, what, serverIds, name)).toBe(expected);
  });
});
