import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { economyFixture } from '../../shared/economy/testing/economy-fixture.ts';
import { defaultRules, type Kit } from './kit-form.ts';
import { KitsScreen } from './KitsScreen.tsx';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];
const kit = (id: string, name: string, change: Partial<Kit> = {}): Kit => ({
  id, name, enabled: true, serverIds: null, dinoDelivery: 'unclaim', items: [], dinos: [], rules: { cost: 0 }, dinoCount: 0, ...change,
});

const editor = { permissions: ['commands.edit'] };

function renderScreen(answer: AnswerOverride, session: Session = sessionFixture(editor)): RecordedCall[] {
  const kits = [kit('k1', 'pvp', { rules: { cost: 500 } }), kit('k2', 'starter')];
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.path === '/account/economy') return { status: 200, body: { settings: economyFixture({ enabled: false }), stats: { players: 0, points: 0, playtimeWeekSec: 0 } } };
    if (call.method === 'GET') return { status: 200, body: kits };
    const sent = JSON.parse(call.body ?? '{}') as Kit;
    return { status: 200, body: { ...sent, id: 'k9', dinoCount: 0 } };
  }));
  renderInFrame(<KitsScreen />, { session, live: liveFixture({ servers }) });
  return calls;
}

const nameField = () => screen.getByPlaceholderText<HTMLInputElement>('pvp');
const openKit = (name: string) => fireEvent.click(within(screen.getByRole('list', { name: 'Kits' })).getByText(`/kit ${name}`));

beforeEach(() => vi.useFakeTimers());

describe('Kits', () => {
  it('a failed list load shows the error with Try again, and the list once it works', async () => {
    let fail = true;
    renderScreen((call) => (call.path === '/account/kits' && fail ? { status: 500, body: { error: 'Kits are down.' } } : undefined));
    await settle();
    expect(screen.getByText('Kits are down.')).toBeTruthy();
    // A failure is no empty list: neither the loading line nor the first-kit invitation stays under it.
    expect(screen.queryByText('Loading…')).toBeNull();
    expect(screen.queryByText('Make your first kit')).toBeNull();
    fail = false;
    const banner = screen.getByText('Kits are down.').closest<HTMLElement>('.error-banner');
    fireEvent.click(within(banner as HTMLElement).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.getByText('/kit pvp')).toBeTruthy();
    expect(screen.queryByText('Kits are down.')).toBeNull();
  });

  it('lists the kits with the count and the points-off strip; a changed kit asks before switching', async () => {
    renderScreen(() => undefined);
    await settle();
    expect(screen.getByText(/to claim one\. 2 kits\./)).toBeTruthy();
    expect(screen.getByText(/Gems are off, so kits with a cost are free/)).toBeTruthy();
    openKit('pvp');
    expect(screen.queryByRole('button', { name: 'Discard changes' })).toBeNull();
    fireEvent.change(nameField(), { target: { value: 'PvP Kit' } });
    expect(nameField().value).toBe('pvpkit');
    openKit('starter');
    expect(screen.getByText('/kit pvpkit has changes that aren\'t saved.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Keep editing' }));
    expect(nameField().value).toBe('pvpkit');
    openKit('starter');
    fireEvent.click(screen.getByRole('button', { name: 'Discard them' }));
    expect(nameField().value).toBe('starter');
  });

  it('with the economy settings unreadable it says so instead of calling points off', async () => {
    renderScreen((call) => (call.path === '/account/economy' ? { status: 500, body: { error: 'Economy is down.' } } : undefined));
    await settle();
    expect(screen.getByText(/The economy settings could not be read/)).toBeTruthy();
    expect(screen.queryByText(/are off, so kits with a cost are free/)).toBeNull();
    openKit('pvp');
    expect(screen.queryByText(/Points are off, so the kit is free/)).toBeNull();
  });

  it('a refused save keeps every typed value and shows the service text', async () => {
    const calls = renderScreen((call) => (call.method === 'POST' ? { status: 409, body: { error: "There's already a kit called /kit pvp." } } : undefined));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'New kit' }));
    fireEvent.change(nameField(), { target: { value: 'pvp' } });
    fireEvent.change(screen.getByLabelText('Cost in Gems'), { target: { value: '250' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create kit' }));
    await settle();
    // Said where the user looks: the banner at the top of the long editor is brought into view and focused.
    expect(document.activeElement?.textContent).toContain("There's already a kit called /kit pvp.");
    expect(nameField().value).toBe('pvp');
    expect(screen.getByLabelText<HTMLInputElement>('Cost in Gems').value).toBe('250');
    const sent = JSON.parse(calls.find((call) => call.method === 'POST')?.body ?? '{}') as Record<string, unknown>;
    expect(Object.keys(sent).sort()).toEqual(['dinoDelivery', 'dinos', 'enabled', 'items', 'name', 'rules', 'serverIds']);
    expect(sent.rules).toEqual({ ...defaultRules, cost: 250 });
  });

  it('a user limited to some servers is not offered all servers; the new kit starts on its own', async () => {
    renderScreen(() => undefined, sessionFixture({ owner: false, permissions: ['commands.edit'], serverIds: ['s1'] }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'New kit' }));
    const chips = screen.getByRole('group', { name: 'Servers' });
    expect(within(chips).queryByRole('button', { name: 'All servers' })).toBeNull();
    expect(within(chips).getByRole('button', { name: 'Island PvE' }).getAttribute('aria-pressed')).toBe('true');
    expect(within(chips).queryByRole('button', { name: 'Scorched PvP' })).toBeNull();
    fireEvent.click(within(chips).getByRole('button', { name: 'Island PvE' }));
    expect(screen.getByText('Pick at least one server, or nobody can claim this kit.')).toBeTruthy();
  });

  it('a limited user sees kits that reach beyond its servers read-only, with the reason', async () => {
    const kits = [kit('k1', 'pvp'), kit('k3', 'island', { serverIds: ['s1'] }), kit('k4', 'both', { serverIds: ['s1', 's2'] })];
    renderScreen((call) => (call.method === 'GET' && call.path === '/account/kits' ? { status: 200, body: kits } : undefined), sessionFixture({ owner: false, permissions: ['commands.edit'], serverIds: ['s1'] }));
    await settle();
    for (const [name, reason] of [
      ['pvp', 'This kit is for all servers, so only users with every server can change it.'],
      ['both', "This kit is also on servers you can't manage, so only users with those servers can change it."],
    ] as const) {
      openKit(name);
      expect(screen.getByText(reason)).toBeTruthy();
      expect(nameField().disabled).toBe(true);
      expect(screen.queryByRole('button', { name: 'Delete kit' })).toBeNull();
    }
    openKit('island');
    expect(nameField().disabled).toBe(false);
    expect(screen.getByRole('button', { name: 'Delete kit' })).toBeTruthy();
  });

  it('without the right the editor is read-only and offers no buttons', async () => {
    renderScreen(() => undefined, sessionFixture({ owner: true, permissions: [] }));
    await settle();
    expect(screen.queryByRole('button', { name: 'New kit' })).toBeNull();
    openKit('pvp');
    expect(nameField().disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Add item' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Delete kit' })).toBeNull();
  });
});
