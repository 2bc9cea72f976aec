import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { currentAddress } from '../hash-router.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../testing/fake-service.ts';
import { botRecord, serverRecord } from '../testing/fleet-fixtures.ts';
import { liveFixture } from '../testing/live-fixture.ts';
import { renderInFrame, type FramedRender } from '../testing/screen-frame.tsx';
import { sessionFixture, type SessionFixtureOptions } from '../testing/session-fixture.ts';
import { settle } from '../testing/settle.ts';
import { CommandPalette } from './CommandPalette.tsx';
import { PaletteKeys } from './PaletteKeys.tsx';
// Loaded ahead, so the lazy dialogs arrive within a settled turn.
import './ShortcutsDialog.tsx';
import { PLAYER_QUERY_DELAY_MS } from './use-palette-records.ts';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];
const bots = [
  botRecord('bot-00a1b2', { serverId: 's1', autoJoin: true }),
  botRecord('bot-00c3d4', { serverId: 's2', autoJoin: false, startRequested: false, state: 'stopped' }),
];

function usualAnswers(call: RecordedCall) {
  if (call.path === '/account/kits') return { status: 200, body: [{ id: 'k1', name: 'pvp' }, { id: 'k2', name: 'starter' }] };
  if (call.path === '/account/events') return { status: 200, body: { hunts: [{ id: 'h1', name: 'Beach hunt' }], giveaways: [], pools: [{ id: 'p1', name: 'Rare loot' }] } };
  if (call.path === '/account/boosts') return { status: 200, body: [{ id: 'b1', name: 'Weekend double' }] };
  if (call.path.startsWith('/account/players')) {
    const q = new URL(call.path, serviceBase).searchParams.get('q') ?? '';
    const all = [{ key: 'x:1', gamertag: 'Pvpking', name: 'Anna' }, { key: 'x:2', gamertag: 'Dodo', name: 'Bert' }];
    return { status: 200, body: { players: all.filter((p) => `${p.gamertag} ${p.name}`.toLowerCase().includes(q.toLowerCase())), total: 2, pageSize: 50, onlineNow: 0 } };
  }
  if (call.method === 'POST') return { status: 204 };
  return { status: 404, body: { error: 'No such thing.' } };
}

function renderPalette(options: { session?: SessionFixtureOptions; answer?: AnswerOverride } = {}): { calls: RecordedCall[]; onClose: ReturnType<typeof vi.fn>; view: FramedRender } {
  const calls = stubService(serviceBase, withOverride(options.answer, usualAnswers));
  const onClose = vi.fn();
  const view = renderInFrame(<CommandPalette onClose={onClose} />, { session: sessionFixture(options.session ?? { permissions: ['requests.view'] }), live: liveFixture({ bots, servers }) });
  return { calls, onClose, view };
}

const field = () => screen.getByRole('combobox', { name: 'Go to' });
const options = () => within(screen.getByRole('listbox')).queryAllByRole('option');
const labels = () => options().map((option) => option.firstChild?.textContent);
const type = async (text: string) => {
  fireEvent.change(field(), { target: { value: text } });
  await settle(PLAYER_QUERY_DELAY_MS);
};

beforeEach(() => vi.useFakeTimers());

describe('Command palette', () => {
  it('finds a kit by part of its name and Enter opens it in the kits screen', async () => {
    const { onClose } = renderPalette();
    await settle();
    await type('star');
    expect(labels()[0]).toBe('/kit starter');
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(currentAddress()).toBe('/kits?open=k2');
    expect(onClose).toHaveBeenCalled();
  });

  it('is a combobox whose active option follows the arrows, wrapping at the ends', async () => {
    renderPalette();
    await settle();
    await type('bot');
    const active = () => document.getElementById(field().getAttribute('aria-activedescendant') ?? '');
    expect(active()?.textContent).toContain('Bots');
    expect(active()).toHaveAttribute('aria-selected', 'true');
    fireEvent.keyDown(field(), { key: 'ArrowUp' });
    expect(active()).toBe(options().at(-1));
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(active()).toBe(options()[0]);
  });

  it('finds bots and servers by name with their status, players through the service, and remembers choices', async () => {
    const { calls } = renderPalette();
    await settle();
    await type('scorched');
    // The server, and the bot on it by its server's name.
    expect(labels()).toEqual(['Bot 00c3d4', 'Scorched PvP']);
    expect(options()[0]).toHaveTextContent('Scorched PvP · Stopped');
    await type('anna');
    expect(calls.some((call) => call.path === '/account/players?q=anna')).toBe(true);
    expect(labels()).toEqual(['Pvpking']);
    fireEvent.click(options()[0] as HTMLElement);
    expect(currentAddress()).toBe('/players?open=x%3A1');
  });

  it('puts a recent choice first the next time, even with nothing typed', async () => {
    const { view } = renderPalette();
    await settle();
    await type('rare');
    fireEvent.click(screen.getByText('Rare loot'));
    expect(currentAddress()).toBe('/events/loot?open=p1');
    view.unmount();
    renderPalette();
    await settle();
    expect(labels()[0]).toBe('Rare loot');
    // Ahead of the screen, bots and servers that also hold an "r".
    await type('r');
    expect(labels()[0]).toBe('Rare loot');
  });

  it.each([
    // Start is offered for a bot that is not set to run, Restart for one that runs; both post the control.
    ['start bot 00c3', 'Start bot 00c3d4', '/account/bots/bot-00c3d4/control', 'start'],
    ['restart', 'Restart bot 00a1b2', '/account/bots/bot-00a1b2/control', 'restart'],
  ])('%j offers %j and Enter sends it', async (query, label, path, action) => {
    const { calls, onClose } = renderPalette();
    await settle();
    await type(query);
    expect(labels()).toEqual([label]);
    fireEvent.keyDown(field(), { key: 'Enter' });
    await settle();
    expect(calls.find((call) => call.method === 'POST')).toMatchObject({ path, body: JSON.stringify({ action }) });
    expect(onClose).toHaveBeenCalled();
  });

  it('keeps a refused action open with the service\'s text', async () => {
    const { onClose } = renderPalette({ answer: (call) => (call.method === 'POST' ? { status: 409, body: { error: 'The bot is busy.' } } : undefined) });
    await settle();
    await type('restart');
    fireEvent.keyDown(field(), { key: 'Enter' });
    await settle();
    expect(screen.getByText('The bot is busy.')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('offers no bot controls without bots.manage, and no players without requests.view', async () => {
    const { calls } = renderPalette({ session: { owner: false, permissions: [] } });
    await settle();
    await type('bot');
    expect(labels().some((label) => label?.startsWith('Restart') || label?.startsWith('Start'))).toBe(false);
    expect(calls.some((call) => call.path.startsWith('/account/players'))).toBe(false);
  });

  it('a user limited to a server finds only its bots and servers, and screens they may open', async () => {
    renderPalette({ session: { owner: false, serverIds: ['s1'], permissions: [] } });
    await settle();
    await type('scorched');
    expect(labels()).toEqual([]);
    await type('api');
    expect(labels()).toEqual([]);
    await type('island');
    expect(labels()).toEqual(['Bot 00a1b2', 'Island PvE']);
  });

  it('shows screens only for an operator', async () => {
    const { calls } = renderPalette({ session: { admin: true } });
    await settle();
    await type('');
    expect(labels()).toEqual(['Accounts', 'Bots', 'PCs', 'Sign-ins']);
    expect(calls).toEqual([]);
  });
});

describe('Palette keys', () => {
  it('Ctrl+K opens the palette over the page, Escape closes it and the focus goes back', async () => {
    const { calls } = stubServiceForKeys();
    renderInFrame(
      <>
        <button type="button">Before</button>
        <PaletteKeys />
      </>,
      { live: liveFixture({ bots, servers }) },
    );
    const before = screen.getByRole('button', { name: 'Before' });
    before.focus();
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    await settle();
    expect(field()).toHaveFocus();
    // The records load only now that it is open.
    expect(calls.length).toBeGreaterThan(0);
    // Tab stays inside the dialog.
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(field()).toHaveFocus();
    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    field().dispatchEvent(escape);
    await settle();
    expect(escape.defaultPrevented).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(before).toHaveFocus();
  });

  it.each([
    ['? on the page opens the shortcuts', { key: '?' }, 'body', 'Keyboard shortcuts'],
    ['? in a text field is typed', { key: '?' }, 'input', null],
    ['Ctrl+P in a text field opens the palette', { key: 'p', ctrlKey: true }, 'input', 'Command palette'],
    ['Ctrl+Shift+K does nothing', { key: 'K', ctrlKey: true, shiftKey: true }, 'body', null],
  ])('%s', async (_name, key, where, dialog) => {
    stubServiceForKeys();
    renderInFrame(
      <>
        <input aria-label="Some field" />
        <PaletteKeys />
      </>,
    );
    const target = where === 'input' ? screen.getByRole('textbox', { name: 'Some field' }) : document.body;
    fireEvent.keyDown(target, key);
    await settle();
    if (dialog === null) expect(screen.queryByRole('dialog')).toBeNull();
    else expect(screen.getByRole('dialog', { name: dialog })).toBeTruthy();
  });
});

function stubServiceForKeys() {
  return { calls: stubService(serviceBase, usualAnswers) };
}
