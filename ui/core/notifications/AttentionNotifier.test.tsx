import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentAddress } from '../hash-router.ts';
import type { BotRecord } from '../overview-types.ts';
import { installFakeHost } from '../testing/fake-host.ts';
import { botRecord, instanceMap, liveView, serverRecord } from '../testing/fleet-fixtures.ts';
import { liveFixture } from '../testing/live-fixture.ts';
import { renderInFrame } from '../testing/screen-frame.tsx';
import { sessionFixture } from '../testing/session-fixture.ts';
import { settle } from '../testing/settle.ts';
import { AttentionNotifier, BATCH_MS } from './AttentionNotifier.tsx';
import { hostEventName } from './deliver.ts';
import { defaultNotificationSettings, resetNotificationSettings, writeNotificationSettings } from './notification-settings.ts';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];
const bots: BotRecord[] = Array.from({ length: 6 }, (_, i) => botRecord(`bot-00000${i}`, { serverId: i < 5 ? 's1' : 's2' }));

/** The live feed with the given bots' state words (and offline ones). */
const feed = (states: Record<string, string> = {}, offline: string[] = []) =>
  instanceMap(...bots.map((bot) => liveView(bot.id, { state: states[bot.id] ?? 'running' }, { online: !offline.includes(bot.id) })));

function start(options: { serverIds?: string[] } = {}) {
  const shown: Record<string, unknown>[] = [];
  installFakeHost((command, args) => {
    if (command === 'notify') shown.push(args);
    return Promise.resolve({ shown: true });
  });
  const view = renderInFrame(<AttentionNotifier />, {
    session: sessionFixture({ serverIds: options.serverIds ?? null }),
    live: liveFixture({ bots, servers, instances: feed() }),
  });
  const show = async (instances: ReturnType<typeof feed>) => {
    view.showLive(liveFixture({ bots, servers, instances }));
    await settle(BATCH_MS);
  };
  return { shown, show };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 18, 12, 0));
  resetNotificationSettings();
});
afterEach(() => resetNotificationSettings());

describe('Attention notifications', () => {
  it('tells about a bot that crashed once, with its server and the vocabulary\'s words, and again after it recovered', async () => {
    const { shown, show } = start();
    await settle(BATCH_MS);
    // Nothing is wrong at the start: nothing to tell.
    expect(shown).toEqual([]);
    await show(feed({ 'bot-000001': 'crashed' }));
    expect(shown).toEqual([{ title: 'Island PvE', body: 'Bot 000001 crashed.', id: 'bot:bot-000001' }]);
    // Still crashed, or crashed and now offline: the same incident.
    await show(feed({ 'bot-000001': 'crashed', 'bot-000002': 'running' }));
    await show(feed({ 'bot-000001': 'crashed' }, ['bot-000001']));
    expect(shown).toHaveLength(1);
    await show(feed());
    await show(feed({}, ['bot-000005']));
    expect(shown.at(-1)).toEqual({ title: 'Scorched PvP', body: 'Bot 000005 went offline.', id: 'bot:bot-000005' });
  });

  it('sums up many bots failing at once, such as a PC going down', async () => {
    const { shown, show } = start();
    await settle();
    await show(feed({ 'bot-000000': 'crashed' }, ['bot-000001', 'bot-000002', 'bot-000003', 'bot-000005']));
    expect(shown).toEqual([{ title: '5 bots need attention', body: '1 crashed, 4 went offline on Island PvE and Scorched PvP.', id: 'attention-summary' }]);
  });

  it.each([
    ['switched off', { ...defaultNotificationSettings, enabled: false }],
    ['in quiet hours over midnight', { ...defaultNotificationSettings, quiet: { on: true, from: 11 * 60, to: 1 * 60 } }],
    ['for offline only', { ...defaultNotificationSettings, states: { Crashed: false, Offline: true } }],
  ])('says nothing %s, and nothing later about that incident', async (_name, settings) => {
    writeNotificationSettings(settings);
    const { shown, show } = start();
    await settle();
    await show(feed({ 'bot-000001': 'crashed' }));
    writeNotificationSettings(defaultNotificationSettings);
    await show(feed({ 'bot-000001': 'crashed', 'bot-000002': 'stopping' }));
    expect(shown).toEqual([]);
  });

  it('watches only the bots on the servers of a user limited to some', async () => {
    const { shown, show } = start({ serverIds: ['s2'] });
    await settle();
    await show(feed({ 'bot-000001': 'crashed' }));
    expect(shown).toEqual([]);
    await show(feed({ 'bot-000001': 'crashed', 'bot-000005': 'crashed' }));
    expect(shown).toHaveLength(1);
  });

  it('a clicked notification opens its bot on the bots page', async () => {
    start();
    await settle();
    act(() => {
      window.dispatchEvent(new CustomEvent(hostEventName, { detail: { event: 'notification-activated', id: 'bot:bot-000003' } }));
    });
    expect(currentAddress()).toBe('/bots?open=bot-000003');
  });

  it('counts the bots that need attention in the title while the window is in the background', async () => {
    document.title = 'Fenwarden';
    const focused = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const { show } = start();
    await show(feed({ 'bot-000001': 'crashed' }, ['bot-000002']));
    expect(document.title).toBe('Fenwarden');
    focused.mockReturnValue(false);
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    expect(document.title).toBe('(2) Fenwarden');
    focused.mockReturnValue(true);
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(document.title).toBe('Fenwarden');
  });

  it('leaves the title element alone while live changes keep the count as it is', async () => {
    document.title = 'Fenwarden';
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    const { show } = start();
    await show(feed({ 'bot-000001': 'crashed' }));
    expect(document.title).toBe('(1) Fenwarden');
    const writes: MutationRecord[] = [];
    const watcher = new MutationObserver((records) => writes.push(...records));
    watcher.observe(document.head, { subtree: true, childList: true, characterData: true });
    await show(feed({ 'bot-000001': 'crashed', 'bot-000002': 'joining' }));
    await show(feed({ 'bot-000001': 'crashed', 'bot-000002': 'running' }));
    writes.push(...watcher.takeRecords());
    watcher.disconnect();
    expect(writes).toEqual([]);
    expect(document.title).toBe('(1) Fenwarden');
  });
});

describe('Attention notifications in a browser', () => {
  it('use the browser\'s notifications once allowed, and a click opens the bot', async () => {
    const made: { title: string; options: NotificationOptions; onclick: (() => void) | null; close: () => void }[] = [];
    class FakeNotification {
      static permission: NotificationPermission = 'granted';
      onclick: (() => void) | null = null;
      close = vi.fn();
      constructor(title: string, options: NotificationOptions) {
        made.push(Object.assign(this, { title, options }));
      }
    }
    vi.stubGlobal('Notification', FakeNotification);
    vi.spyOn(window, 'focus').mockImplementation(() => undefined);
    const view = renderInFrame(<AttentionNotifier />, { live: liveFixture({ bots, servers, instances: feed() }) });
    await settle();
    view.showLive(liveFixture({ bots, servers, instances: feed({ 'bot-000004': 'crashed' }) }));
    await settle(BATCH_MS);
    expect(made.map(({ title, options }) => [title, options.body, options.tag])).toEqual([['Island PvE', 'Bot 000004 crashed.', 'bot:bot-000004']]);
    act(() => made[0]?.onclick?.());
    expect(currentAddress()).toBe('/bots?open=bot-000004');
  });
});
