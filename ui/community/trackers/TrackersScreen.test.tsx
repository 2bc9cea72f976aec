import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { TrackersScreen } from './TrackersScreen.tsx';
import { bossCell, lastCheckedAt, runsMap, sinceText, spanText, type BossStatus, type Tracker, type TrackersAnswer } from './trackers-form.ts';

const hook = 'https://discord.com/api/webhooks/123/abc';
const NOW = Date.parse('2026-03-14T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();

const answer = (trackers: Tracker[] = []): TrackersAnswer => ({
  trackers: [
    { kind: 'osd', enabled: false, webhookUrl: hook, webhookSet: true, rarities: ['hard'] },
    { kind: 'golem', enabled: true, webhookUrl: null, webhookSet: false },
    { kind: 'icequeen', enabled: false, webhookUrl: null, webhookSet: false },
  ].map((tracker) => trackers.find((t) => t.kind === tracker.kind) ?? tracker),
  servers: [
    { id: 'r1', name: 'Rag PvE', map: 'Ragnarok' },
    { id: 'e1', name: 'Ext', map: 'Extinction_P' },
    { id: 'x1', name: 'No map', map: null },
  ],
  drops: [
    { id: 'd1', at: ago(90_000), server: 'Ext', rarity: 'legendary', lat: 12.345, lon: 56.78 },
    { id: 'd2', at: ago(10_000), server: 'Ext', rarity: 'white', lat: 1, lon: 2 },
  ],
  bosses: [
    { serverId: 'r1', serverName: 'RAG - (v357)', boss: 'golem', status: 'cooldown', readyAt: new Date(NOW + 61_000).toISOString(), checkedAt: ago(5 * 60_000) },
    { serverId: 'r1', serverName: 'RAG - (v357)', boss: 'icequeen', status: 'ready', readyAt: null, checkedAt: ago(2 * 60_000) },
  ],
});

function renderScreen(script?: AnswerOverride, session: Session = sessionFixture({ permissions: ['trackers.edit'] }), first = answer()) {
  let stored = first;
  const calls = stubService(serviceBase, withOverride(script, (call) => {
    if (call.method === 'GET') return { status: 200, body: stored };
    if (call.path.endsWith('/test')) return { status: 204 };
    const kind = call.path.split('/').pop() ?? '';
    const before = stored.trackers.find((tracker) => tracker.kind === kind);
    const change = JSON.parse(call.body ?? '{}') as Partial<Tracker>;
    const next = { ...before, ...change, ...('webhookUrl' in change ? { webhookSet: change.webhookUrl !== null } : {}) } as Tracker;
    stored = { ...stored, trackers: stored.trackers.map((tracker) => (tracker.kind === kind ? next : tracker)) };
    return { status: 200, body: next };
  }));
  renderInFrame(<TrackersScreen />, { session });
  return calls;
}

const changes = (calls: RecordedCall[]) => calls.filter((call) => call.method !== 'GET').map((call) => [call.method, call.path, JSON.parse(call.body ?? 'null')] as const);
const button = (name: string) => screen.getByRole<HTMLButtonElement>('button', { name });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

describe('Trackers', () => {
  it('shows the drops, the boss timers and the counts of matching servers', async () => {
    renderScreen();
    await settle();
    expect(screen.getByText('1 Extinction server')).toBeTruthy();
    expect(screen.getByText('1 Ragnarok server')).toBeTruthy();
    const drops = within(screen.getByRole('region', { name: 'Supply drops' })).getAllByRole('row');
    expect(drops.map((row) => row.textContent)).toEqual(['SeenServerCrateLat / Lon', '2 min agoExtPurple12.3 / 56.8', 'just nowExtwhite1.0 / 2.0']);
    const bosses = within(screen.getByRole('region', { name: 'Boss timers' })).getAllByRole('row');
    expect(bosses.map((row) => row.textContent)).toEqual(['ServerLava GolemIce QueenLast checked', 'Rag PvE RAG - (v357)Ready in 2 minReady2 min ago']);
    // The clock moves the texts on without a read.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(45_000);
    });
    expect(screen.getByText('Ready in under a minute')).toBeTruthy();
  });

  it('locks the switch of an off tracker without a webhook, lets an on one turn off, and saves one field at a time', async () => {
    const calls = renderScreen();
    await settle();
    expect(screen.getByRole('switch', { name: 'Ice Queen on' }).hasAttribute('disabled')).toBe(true);
    const golem = screen.getByRole('switch', { name: 'Lava Golem on' });
    expect(golem.hasAttribute('disabled')).toBe(false);
    fireEvent.click(golem);
    await settle();
    expect(screen.getByRole('switch', { name: 'Lava Golem on' }).getAttribute('aria-checked')).toBe('false');

    fireEvent.click(screen.getByRole('button', { name: /Yellow/ }));
    await settle();
    expect(changes(calls)).toEqual([
      ['PUT', '/account/trackers/golem', { enabled: false }],
      ['PUT', '/account/trackers/osd', { rarities: ['hard', 'medium'] }],
    ]);
    expect(screen.getByRole('button', { name: /Yellow/ }).getAttribute('aria-pressed')).toBe('true');
  });

  it('offers Save, Remove or Send test from the typed webhook text', async () => {
    const calls = renderScreen();
    await settle();
    const field = screen.getByRole('textbox', { name: 'Post new drops Discord webhook' });
    fireEvent.change(field, { target: { value: `  ${hook} ` } });
    // Only surrounding spaces differ: still the stored one.
    fireEvent.click(button('Send test'));
    await settle();
    expect(screen.getByText('Sent. Check the channel.')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'https://example.com/hook' } });
    expect(screen.queryByText('Sent. Check the channel.')).toBeNull();
    expect(screen.getByText('Paste the webhook URL from Discord: Channel settings, Integrations, Webhooks, Copy Webhook URL.')).toBeTruthy();
    expect(button('Save webhook').disabled).toBe(true);
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.click(button('Remove webhook'));
    await settle();
    expect(changes(calls)).toEqual([
      ['POST', '/account/trackers/osd/test', {}],
      ['PUT', '/account/trackers/osd', { webhookUrl: null }],
    ]);
    // The drop tracker joins the Ice Queen's in asking for a webhook.
    expect(screen.getAllByText('Add a webhook')).toHaveLength(2);
  });

  it('the address names the version read; refused as older, the newer one loads and the typed address stays', async () => {
    const mine = 'https://discord.com/api/webhooks/789/mine';
    const theirs = 'https://discord.com/api/webhooks/456/theirs';
    let stored = answer([{ kind: 'osd', enabled: true, webhookUrl: hook, webhookSet: true, rarities: ['hard'], version: 1 }]);
    const calls = stubService(serviceBase, (call) => {
      if (call.method === 'GET') return { status: 200, body: stored };
      if (call.headers['if-match'] === '"1"') {
        // Someone else saved another address meanwhile.
        stored = answer([{ kind: 'osd', enabled: true, webhookUrl: theirs, webhookSet: true, rarities: ['hard'], version: 2 }]);
        return { status: 409, body: { error: 'Someone else changed this since you opened it.' } };
      }
      const kind = call.path.split('/').pop() ?? '';
      const before = stored.trackers.find((tracker) => tracker.kind === kind);
      return { status: 200, body: { ...before, ...(JSON.parse(call.body ?? '{}') as object) } };
    });
    renderInFrame(<TrackersScreen />, { session: sessionFixture({ permissions: ['trackers.edit'] }) });
    await settle();
    const field = screen.getByRole('textbox', { name: 'Post new drops Discord webhook' });
    fireEvent.change(field, { target: { value: mine } });
    fireEvent.click(button('Save webhook'));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Someone else changed this since you opened it.');
    expect(field).toHaveValue(mine);
    fireEvent.click(button('Save webhook'));
    await settle();
    fireEvent.click(screen.getByRole('switch', { name: 'Lava Golem on' }));
    await settle();
    expect(calls.filter((call) => call.method === 'PUT').map((call) => [call.path, call.headers['if-match'] ?? null])).toEqual([
      ['/account/trackers/osd', '"1"'],
      ['/account/trackers/osd', '"2"'],
      ['/account/trackers/golem', null],
    ]);
  });

  it('a failed save goes to the banner, a failed test stays under its row', async () => {
    renderScreen((call) => {
      if (call.method === 'PUT') return { status: 400, body: { error: 'Add a Discord webhook first.' } };
      if (call.method === 'POST') return { status: 502, body: { error: "Discord doesn't know this webhook." } };
      return undefined;
    });
    await settle();
    fireEvent.click(button('Send test'));
    await settle();
    expect(screen.getAllByRole('status').map((line) => line.textContent)).toEqual(["Discord doesn't know this webhook.", '', '']);
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Lava Golem on' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Add a Discord webhook first.');
  });

  it('is read-only with the note for a holder limited to some servers', async () => {
    renderScreen(undefined, sessionFixture({ owner: false, permissions: ['trackers.edit'], serverIds: ['r1'] }));
    await settle();
    expect(screen.getByText("Trackers cover all the account's servers, so only users with every server can change them.")).toBeTruthy();
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(screen.getByText('Posting to a Discord webhook.')).toBeTruthy();
    expect(screen.getByRole('switch', { name: 'Lava Golem on' }).hasAttribute('disabled')).toBe(true);
    expect(screen.getByRole('button', { name: /Blue/ }).hasAttribute('disabled')).toBe(true);
  });

  it('empty lists say so, the tracker rows stay', async () => {
    renderScreen(undefined, undefined, { ...answer(), servers: [], drops: [], bosses: [] });
    await settle();
    expect(screen.getByText('No drops seen yet. They show here as the bot spots them, posted or not.')).toBeTruthy();
    expect(screen.getByText("None of your servers run Ragnarok, so there's nothing to visit.")).toBeTruthy();
    expect(screen.getByText('No Extinction servers')).toBeTruthy();
    expect(screen.getByText('Post new drops')).toBeTruthy();
  });
});

describe('tracker texts and rules', () => {
  it.each([
    [30_000, 'under a minute'],
    [61_000, '2 min'],
    [59 * 60_000, '59 min'],
    [3_600_000, '1 h 0 min'],
    [3_600_000 + 61_000, '1 h 2 min'],
  ])('a span of %i ms reads %s', (ms, text) => {
    expect(spanText(ms)).toBe(text);
  });

  it('time since', () => {
    expect(sinceText(ago(59_000), NOW)).toBe('just now');
    expect(sinceText(ago(3_600_000), NOW)).toBe('1 h 0 min ago');
  });

  it.each([
    ['Ragnarok', 'ragnarok', true],
    ['ragnarok', 'ragnarok', true],
    ['Extinction_P', 'extinction', true],
    [null, 'extinction', false],
    ['Valguero', 'ragnarok', false],
  ] as const)('map %s runs %s: %s', (map, name, expected) => {
    expect(runsMap(map, name)).toBe(expected);
  });

  it('a boss past its time but not yet marked ready shows ready; unknown shows not checked', () => {
    const record = (fields: Partial<BossStatus>): BossStatus[] => [{ serverId: 'r1', serverName: null, boss: 'golem', status: 'cooldown', readyAt: null, checkedAt: null, ...fields }];
    expect(bossCell(record({ readyAt: ago(1000) }), 'r1', 'golem', NOW)).toEqual({ kind: 'ready' });
    expect(bossCell(record({}), 'r1', 'golem', NOW)).toEqual({ kind: 'ready' });
    expect(bossCell(record({ status: 'unknown' }), 'r1', 'golem', NOW)).toEqual({ kind: 'unknown' });
    expect(bossCell([], 'r1', 'golem', NOW)).toEqual({ kind: 'unknown' });
  });

  it('the last check is the latest moment, whatever its written form', () => {
    const bosses: BossStatus[] = [
      { serverId: 'r1', serverName: null, boss: 'golem', status: 'ready', readyAt: null, checkedAt: '2026-03-14T11:00:00.500Z' },
      { serverId: 'r1', serverName: null, boss: 'icequeen', status: 'ready', readyAt: null, checkedAt: '2026-03-14T11:00:01Z' },
    ];
    // As text, ".500Z" sorts after ":01Z"; as moments it is earlier.
    expect(lastCheckedAt(bosses, 'r1')).toBe('2026-03-14T11:00:01Z');
    expect(lastCheckedAt(bosses, 'other')).toBeNull();
  });
});
