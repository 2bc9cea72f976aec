import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import type { EconomySettings } from '../../shared/economy/economy-types.ts';
import { economyFixture } from '../../shared/economy/testing/economy-fixture.ts';
import { EconomyScreen } from './EconomyScreen.tsx';

const stats = { players: 3, points: 12_500, playtimeWeekSec: 7_200 };
const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];

function renderScreen(answer: AnswerOverride, session: Session = sessionFixture()): RecordedCall[] {
  let stored: EconomySettings = economyFixture();
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.method === 'GET') return { status: 200, body: { settings: stored, stats } };
    const body = JSON.parse(call.body ?? '{}') as Partial<EconomySettings>;
    stored = Object.keys(body).length === 1 ? { ...stored, ...body } : (body as EconomySettings);
    return { status: 200, body: stored };
  }));
  renderInFrame(<EconomyScreen />, { session, live: liveFixture({ servers }) });
  return calls;
}

const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
const saveButton = () => screen.getByRole('button', { name: 'Save changes' });
const puts = (calls: RecordedCall[]) => calls.filter((call) => call.method === 'PUT').map((call) => JSON.parse(call.body ?? '') as unknown);

beforeEach(() => vi.useFakeTimers());

describe('Points and playtime', () => {
  it('shows the totals, and an edit brings the SaveBar; undoing puts the saved value back', async () => {
    renderScreen(() => undefined);
    expect(screen.getByText('Loading…')).toBeTruthy();
    await settle();
    expect(screen.getByText(/^3 players with a wallet, 12,500 Gems held, 2h played/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();

    type('Currency name', 'Shards');
    expect(screen.getByRole('option', { name: 'Shards and playtime' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Undo changes' }));
    expect(screen.getByLabelText<HTMLInputElement>('Currency name').value).toBe('Gems');
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
  });

  it('a blank name says Points everywhere and blocks saving; a misspelt time zone blocks it too', async () => {
    renderScreen(() => undefined);
    await settle();
    type('Currency name', '  ');
    expect(screen.getByLabelText('Points per period')).toBeTruthy();
    expect(screen.getByRole('option', { name: 'Points and playtime' })).toBeTruthy();
    expect(saveButton()).toHaveProperty('disabled', true);
    type('Currency name', 'Gems');
    fireEvent.change(screen.getByRole('combobox', { name: 'Time zone' }), { target: { value: 'Europe/Berln' } });
    expect(saveButton()).toHaveProperty('disabled', true);
    fireEvent.change(screen.getByRole('combobox', { name: 'Time zone' }), { target: { value: 'UTC' } });
    expect(saveButton()).toHaveProperty('disabled', false);
  });

  it('saves the normalised copy; a failed save keeps every edit and shows the service text', async () => {
    let refuse = true;
    const calls = renderScreen((call) => (call.method === 'PUT' && refuse ? { status: 400, body: { error: 'That time zone is not known.' } } : undefined));
    await settle();
    type('Currency name', ' Shards ');
    fireEvent.change(screen.getAllByLabelText('Most a day')[0] as HTMLElement, { target: { value: '' } });
    fireEvent.click(saveButton());
    await settle();
    expect(within(screen.getByRole('region', { name: 'Unsaved changes' })).getByRole('alert').textContent).toBe('That time zone is not known.');
    expect(screen.getByLabelText<HTMLInputElement>('Currency name').value).toBe(' Shards ');

    refuse = false;
    fireEvent.click(saveButton());
    await settle();
    expect(puts(calls).at(-1)).toMatchObject({ currency: 'Shards', playtime: { dailyCap: 0 } });
    expect(screen.queryByRole('region', { name: 'Unsaved changes' })).toBeNull();
    expect(screen.getByText(/12,500 Shards held/)).toBeTruthy();
  });

  it('Points on saves enabled alone at once and keeps unsaved edits', async () => {
    const calls = renderScreen(() => undefined);
    await settle();
    type('Currency name', 'Shards');
    fireEvent.click(screen.getByRole('switch', { name: 'Points on' }));
    await settle();
    expect(puts(calls)).toEqual([{ enabled: false }]);
    expect(screen.getByRole('switch', { name: 'Points on' }).getAttribute('aria-checked')).toBe('false');
    expect(screen.getByText(/^Off: nobody earns/)).toBeTruthy();
    expect(screen.getByLabelText<HTMLInputElement>('Currency name').value).toBe('Shards');
    expect(screen.getByRole('button', { name: 'Undo changes' })).toBeTruthy();
    expect(screen.queryByText(/Someone else saved/)).toBeNull();
  });

  it('a server factor set back to 1 leaves the copy clean; the streak grows by a copy of its last day', async () => {
    renderScreen(() => undefined);
    await settle();
    type('Island PvE multiplier', '2');
    expect(screen.getByRole('button', { name: 'Undo changes' })).toBeTruthy();
    type('Island PvE multiplier', '1');
    expect(screen.queryByRole('button', { name: 'Undo changes' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Add a day' }));
    expect(screen.getByLabelText<HTMLInputElement>('Day 3').value).toBe('20');
  });

  it('a user with the right but only some servers sees the note and a read-only screen', async () => {
    renderScreen(() => undefined, sessionFixture({ owner: false, permissions: ['economy.edit'], serverIds: ['s1'] }));
    await settle();
    expect(screen.getByText(/only users with every server can change these/)).toBeTruthy();
    expect(screen.getByLabelText('Currency name')).toHaveProperty('disabled', true);
    expect(screen.getByRole('switch', { name: 'Points on' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Add a day' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Send test' })).toBeNull();
  });

  it('a failed read shows the error with Try again, and the panels once it works', async () => {
    let fail = true;
    renderScreen((call) => (call.method === 'GET' && fail ? { status: 500, body: { error: 'The service is down.' } } : undefined));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('The service is down.');
    expect(screen.queryByLabelText('Currency name')).toBeNull();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.getByLabelText('Currency name')).toBeTruthy();
  });
});
