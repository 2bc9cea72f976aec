import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LiveContextValue } from '../core/live-context.ts';
import { LiveValueProvider } from '../core/live-value-provider.tsx';
import type { InstanceMap } from '../core/live-types.ts';
import type { ActivityEvent } from '../core/overview-types.ts';
import { SessionContext, type SessionContextValue } from '../core/session-context.ts';
import type { Session } from '../core/session-record.ts';
import { stubService, type Answer, type RecordedCall } from '../core/testing/fake-service.ts';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { BotsPage } from './BotsPage.tsx';
import { botRecord, instanceMap, liveView, serverRecord } from '../core/testing/fleet-fixtures.ts';

const base = 'http://127.0.0.1:8080';
const noon = Date.parse('2025-03-03T12:00:00Z');
const iso = (ms: number) => new Date(ms).toISOString();

type Overview = Omit<LiveContextValue, 'live' | 'refresh'>;

interface PageWorld {
  /** What the next overview load brings; the current overview stays when it gives nothing. */
  nextOverview: () => Partial<Overview> | undefined;
  refreshes: number;
  setOverview(change: Partial<Overview>): void;
  setInstances(instances: InstanceMap): void;
}

const islands = [
  serverRecord('s-island', 'Island PvE', { map: 'TheIsland' }),
  serverRecord('s-rag', 'Ragnarok Cluster', { map: 'Ragnarok' }),
  serverRecord('s-free', 'Free Valley', { map: 'Valguero' }),
  serverRecord('s-lab', 'Home Lab', { nitradoServiceId: null }),
];

function renderPage({
  session = sessionFixture(),
  overview = {},
  instances = instanceMap(),
}: {
  session?: Session;
  overview?: Partial<Overview>;
  instances?: InstanceMap;
} = {}): PageWorld {
  const world: PageWorld = {
    nextOverview: () => undefined,
    refreshes: 0,
    setOverview: () => undefined,
    setInstances: () => undefined,
  };
  const sessionValue: SessionContextValue = {
    session,
    notice: null,
    backend: base,
    saved: null,
    login: vi.fn(),
    logout: vi.fn(),
    forgetSaved: vi.fn(),
    accountDeleted: vi.fn(),
  };
  function Live() {
    const [state, setState] = useState<Overview>({ bots: [], servers: islands, stats: null, activity: [], loadError: null, ...overview });
    const [live, setLive] = useState(instances);
    world.setOverview = (change) => setState((previous) => ({ ...previous, ...change }));
    world.setInstances = setLive;
    const value: LiveContextValue = {
      live: { ready: true, connected: true, instances: live, lastError: null },
      ...state,
      refresh: async () => {
        world.refreshes++;
        const next = world.nextOverview();
        if (next) setState((previous) => ({ ...previous, ...next }));
      },
    };
    return (
      <LiveValueProvider value={value}>
        <BotsPage />
      </LiveValueProvider>
    );
  }
  render(
    <SessionContext.Provider value={sessionValue}>
      <Live />
    </SessionContext.Provider>,
  );
  return world;
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const status = () => document.querySelector('.page-status')?.textContent;
const table = () => screen.getByRole('table', { name: 'Bots' });
const rowOf = (text: string) => {
  const row = within(table()).getByText(text).closest<HTMLElement>('[role="row"]');
  if (!row) throw new Error(`no row with ${text}`);
  return row;
};
const panel = () => screen.getByRole('region', { name: /^Bot / });
const queryPanel = () => screen.queryByRole('region', { name: /^Bot / });

/** The side panel's trend charts load on their own: they get an empty trend and are left out of the calls counted here. */
function service(answer: (call: RecordedCall) => Answer = () => ({ status: 200, body: {} })): RecordedCall[] {
  const counted: RecordedCall[] = [];
  stubService(base, (call) => {
    if (call.path.startsWith('/account/trends/')) return { status: 200, body: { from: iso(noon), stepSec: 3600, values: [] } };
    counted.push(call);
    return answer(call);
  });
  return counted;
}

beforeEach(() => {
  vi.useFakeTimers({ now: noon });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('loading and the header', () => {
  it('reads "Loading your bots…" with skeleton rows until the overview is there, and no summary', () => {
    renderPage({ overview: { bots: null } });
    expect(status()).toBe('Loading your bots…');
    expect(document.querySelectorAll('.skeleton-row')).toHaveLength(5);
    expect(screen.queryByRole('region', { name: 'Summary' })).toBeNull();
  });

  it('an account without bots gets its own empty state', () => {
    renderPage({ overview: { bots: [] } });
    expect(status()).toBe('No bots on your account yet.');
    expect(screen.getByText('No bots yet')).toBeInTheDocument();
    expect(screen.getByText('Your bots show up here as soon as Fenwarden adds them to your account.')).toBeInTheDocument();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('sums up the fleet: running of all, players or "—", crashes in the error colour, uptime with one decimal', () => {
    renderPage({
      overview: {
        bots: [
          botRecord('bot-a', { serverId: 's-island' }),
          botRecord('bot-b', { serverId: 's-rag', state: 'crashed' }),
          botRecord('bot-c', { serverId: 's-free' }),
        ],
        stats: { crashes24h: 2, crashesHourly: [0, 1, null, 1], uptime7d: 97.25, uptimeDaily: [99, 98] },
      },
    });
    expect(status()).toBe('2 of 3 bots running. 1 needs attention.');
    const summary = screen.getByRole('region', { name: 'Summary' });
    const tiles = Array.from(summary.querySelectorAll('.fleet-tile')).map((tile) => tile.textContent);
    expect(tiles).toEqual(['Bots running2 of 3', 'Players on your servers—', 'Crashes, 24 h2', 'Uptime, 7 days97.3%']);
    const values = summary.querySelectorAll('.fleet-tile-value');
    expect(Array.from(values).map((value) => value.classList.contains('tone-text-err'))).toEqual([false, false, true, false]);
    const lines = summary.querySelectorAll('polyline');
    expect(Array.from(lines).map((line) => line.getAttribute('stroke'))).toEqual(['var(--err)', 'var(--accent-hi)']);
  });

  it('shows "—" for crashes and uptime without statistics', () => {
    renderPage({ overview: { bots: [botRecord('bot-a', { serverId: 's-island' })], stats: null } });
    const summary = screen.getByRole('region', { name: 'Summary' });
    expect(Array.from(summary.querySelectorAll('.fleet-tile-value')).map((value) => value.textContent)).toEqual([
      '1 of 1',
      '—',
      '—',
      '—',
    ]);
  });

  it('a failed load shows the banner with "Try again", and the rows stay', async () => {
    const world = renderPage({ overview: { bots: [botRecord('bot-a', { serverId: 's-island' })] } });
    act(() => world.setOverview({ loadError: 'GET /account/overview?limit=60 failed (502)' }));
    const banner = screen.getByRole('alert');
    expect(banner).toHaveTextContent("Couldn't load your bots: GET /account/overview?limit=60 failed (502)");
    expect(rowOf('Island PvE')).toBeInTheDocument();
    fireEvent.click(within(banner).getByRole('button', { name: 'Try again' }));
    await advance(0);
    expect(world.refreshes).toBe(1);
  });
});

it('a failed first load shows only the banner: no loading line, no skeleton, no empty list', () => {
  renderPage({ overview: { bots: null, loadError: 'GET /account/overview?limit=60 failed (502)' } });
  expect(screen.getByRole('alert')).toHaveTextContent("Couldn't load your bots: GET /account/overview?limit=60 failed (502)");
  expect(status()).toBeUndefined();
  expect(document.querySelector('.skeleton-row')).toBeNull();
  expect(screen.queryByRole('table')).toBeNull();
  expect(screen.queryByText('No bots yet')).toBeNull();
});

describe('pending starts and countdowns', () => {
  it('counts a start down every second and reloads 300 ms after it passes; the row then shows its real state', async () => {
    const world = renderPage({
      overview: { bots: [botRecord('bot-a', { serverId: 's-island', state: 'stopped', startsAt: iso(noon + 40_000) })] },
    });
    expect(within(rowOf('Island PvE')).getByText('Starting')).toBeInTheDocument();
    expect(within(rowOf('Island PvE')).getByText('Starts in 40s')).toBeInTheDocument();
    await advance(1_000);
    expect(within(rowOf('Island PvE')).getByText('Starts in 39s')).toBeInTheDocument();

    // The service has started it by the time the page looks again.
    world.nextOverview = () => ({ bots: [botRecord('bot-a', { serverId: 's-island', state: 'queued', startsAt: null })] });
    await advance(39_000 + 299);
    expect(world.refreshes).toBe(0);
    expect(within(rowOf('Island PvE')).getByText('Starts in 0s')).toBeInTheDocument();
    await advance(1);
    expect(world.refreshes).toBe(1);
    expect(within(rowOf('Island PvE')).getByText('Queued')).toBeInTheDocument();
    expect(within(rowOf('Island PvE')).queryByText(/Starts in/)).toBeNull();
    // Nothing counts down any more, so the clock stands still.
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a start time that the reload still reports, now passed, leaves the pending start all the same', async () => {
    const world = renderPage({
      overview: { bots: [botRecord('bot-a', { serverId: 's-island', state: 'stopped', startsAt: iso(noon + 5_000) })] },
    });
    await advance(5_300);
    expect(world.refreshes).toBe(1);
    expect(within(rowOf('Island PvE')).getByText('Stopped')).toBeInTheDocument();
    expect(within(rowOf('Island PvE')).queryByText(/Starts in/)).toBeNull();
  });

  it('a bot whose PC is offline reads "Offline" and still counts its start down', () => {
    renderPage({
      overview: { bots: [botRecord('bot-a', { serverId: 's-island', online: false, startsAt: iso(noon + 40_000) })] },
    });
    expect(within(rowOf('Island PvE')).getByText('Offline')).toBeInTheDocument();
    expect(within(rowOf('Island PvE')).getByText('Starts in 40s')).toBeInTheDocument();
  });

  it('a crash counts down to its relaunch, reads "Relaunching now" from 3 minutes on', async () => {
    renderPage({
      overview: { bots: [botRecord('bot-a', { serverId: 's-rag', state: 'crashed', lastStateAt: iso(noon) })] },
    });
    expect(within(rowOf('Ragnarok Cluster')).getByText('Relaunching in 3:00')).toBeInTheDocument();
    await advance(179_000);
    expect(within(rowOf('Ragnarok Cluster')).getByText('Relaunching in 0:01')).toBeInTheDocument();
    await advance(1_000);
    expect(within(rowOf('Ragnarok Cluster')).getByText('Relaunching now')).toBeInTheDocument();
  });

  it('no clock runs while nothing counts down; a crash arriving on the live feed starts it from the current time', async () => {
    const world = renderPage({
      overview: { bots: [botRecord('bot-a', { serverId: 's-rag', lastStateAt: iso(noon + 60_000) })] },
    });
    expect(vi.getTimerCount()).toBe(0);
    await advance(60_000);
    act(() => world.setInstances(instanceMap(liveView('bot-a', { state: 'crashed' }))));
    act(() => world.setOverview({ bots: [botRecord('bot-a', { serverId: 's-rag', state: 'crashed', lastStateAt: iso(noon + 60_000) })] }));
    expect(within(rowOf('Ragnarok Cluster')).getByText('Relaunching in 3:00')).toBeInTheDocument();
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe('filters, search and selection', () => {
  const bots = [
    botRecord('bot-000aaa', { serverId: 's-island' }),
    botRecord('bot-000bbb', { serverId: 's-rag', state: 'crashed' }),
    botRecord('bot-000ccc', { state: 'stopped', autoJoin: false }),
  ];

  it('chips count each group; a search on the map narrows the list; "Clear filters" brings everything back', () => {
    renderPage({ overview: { bots } });
    const chips = screen.getByRole('group', { name: 'Show' });
    expect(within(chips).getAllByRole('button').map((chip) => chip.textContent)).toEqual([
      'All 3',
      'Needs attention 1',
      'In progress 0',
      'Running 1',
      'Idle 1',
    ]);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search bots' }), { target: { value: 'ragn' } });
    expect(within(table()).getAllByRole('row')).toHaveLength(2);
    expect(rowOf('Ragnarok Cluster')).toBeInTheDocument();

    fireEvent.click(within(chips).getByRole('button', { name: /^Idle/ }));
    expect(within(chips).getByRole('button', { name: /^Idle/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText('No bots match')).toBeInTheDocument();
    expect(screen.getByText('Nothing here matches this filter and “ragn”.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Clear filters' }));
    expect(within(table()).getAllByRole('row')).toHaveLength(4);
    expect(screen.getByRole('searchbox', { name: 'Search bots' })).toHaveValue('');
    expect(within(chips).getByRole('button', { name: /^All/ })).toHaveAttribute('aria-pressed', 'true');
  });

  it('without a search the empty list names only the filter', () => {
    renderPage({ overview: { bots: [botRecord('bot-000aaa', { serverId: 's-island' })] } });
    fireEvent.click(screen.getByRole('button', { name: /^In progress/ }));
    expect(screen.getByText('Nothing here matches this filter.')).toBeInTheDocument();
  });

  it('sorts by group, then server name, bots without a server last; shows "Manual" and the short id', () => {
    renderPage({ overview: { bots } });
    const rows = within(table()).getAllByRole('row').slice(1);
    expect(rows.map((row) => row.querySelector('.mono')?.textContent)).toEqual(['000bbb', '000aaa', '000ccc']);
    expect(within(rows[2]!).getByText('Not on a server')).toBeInTheDocument();
    expect(within(rows[2]!).getByText('Manual')).toHaveAttribute('title', 'Auto-join is off');
  });

  it('Enter and Space open the panel, a click on the selected row closes it, Escape closes it and keeps the row focused', () => {
    renderPage({ overview: { bots } });
    const island = rowOf('Island PvE');
    island.focus();
    fireEvent.keyDown(island, { key: 'Enter' });
    expect(panel()).toHaveAccessibleName('Bot 000aaa');
    expect(island).toHaveAttribute('aria-selected', 'true');
    fireEvent.click(island);
    expect(queryPanel()).toBeNull();

    const rag = rowOf('Ragnarok Cluster');
    fireEvent.keyDown(rag, { key: ' ' });
    expect(panel()).toHaveAccessibleName('Bot 000bbb');
    fireEvent.keyDown(rag, { key: ' ' });
    expect(panel()).toHaveAccessibleName('Bot 000bbb');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(queryPanel()).toBeNull();
    expect(rag).toHaveFocus();

    fireEvent.click(rag);
    fireEvent.click(within(panel()).getByRole('button', { name: 'Close' }));
    expect(queryPanel()).toBeNull();
  });
});

describe('one Escape does one thing; the keyboard and filters follow the panel', () => {
  const bots = [botRecord('bot-000aaa', { serverId: 's-island' }), botRecord('bot-000bbb', { serverId: 's-rag', state: 'crashed' })];

  it('Escape in a search with text empties it and keeps the panel; the next one closes the panel', () => {
    renderPage({ overview: { bots } });
    fireEvent.click(rowOf('Island PvE'));
    const search = screen.getByRole('searchbox', { name: 'Search bots' });
    fireEvent.change(search, { target: { value: 'isl' } });
    fireEvent.keyDown(search, { key: 'Escape' });
    expect(search).toHaveValue('');
    expect(panel()).toHaveAccessibleName('Bot 000aaa');
    fireEvent.keyDown(search, { key: 'Escape' });
    expect(queryPanel()).toBeNull();
  });

  it('a row opened from the keyboard hands the keyboard to the panel; a click leaves it on the list', () => {
    renderPage({ overview: { bots } });
    const island = rowOf('Island PvE');
    island.focus();
    fireEvent.keyDown(island, { key: 'Enter' });
    expect(panel()).toHaveFocus();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.click(rowOf('Ragnarok Cluster'));
    expect(panel()).not.toHaveFocus();
  });

  it('a filter or search that hides the open bot closes its panel; one that keeps it leaves it open', () => {
    renderPage({ overview: { bots } });
    fireEvent.click(rowOf('Island PvE'));
    fireEvent.click(screen.getByRole('button', { name: /^Running/ }));
    expect(panel()).toHaveAccessibleName('Bot 000aaa');
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search bots' }), { target: { value: 'ragn' } });
    expect(queryPanel()).toBeNull();
  });

  it('a live change that moves the open bot out of the filter says so in the panel', () => {
    const world = renderPage({ overview: { bots } });
    fireEvent.click(screen.getByRole('button', { name: /^Running/ }));
    fireEvent.click(rowOf('Island PvE'));
    act(() => world.setInstances(instanceMap(liveView('bot-000aaa', { state: 'crashed' }))));
    expect(within(panel()).getByText('The list’s filter hides this bot now.')).toBeInTheDocument();
  });
});

describe('side panel', () => {
  const crashed = botRecord('bot-00crash', {
    serverId: 's-rag',
    state: 'crashed',
    lastStateAt: iso(noon - 60_000),
    uptime7d: 91.44,
    crashes24h: 2,
  });
  const views = instanceMap(
    liveView('bot-00crash', { state: 'crashed', detail: 'The game closed.', rawDetail: 'Fatal error!', spawn: 'dead', playerCount: 5 }),
  );

  function detailLines(): Record<string, string> {
    const lines: Record<string, string> = {};
    for (const line of panel().querySelectorAll('.bot-details-line')) {
      lines[line.querySelector('dt')?.textContent ?? ''] = line.querySelector('dd')?.textContent ?? '';
    }
    return lines;
  }

  it('lists every line it knows, with the relaunch countdown', () => {
    renderPage({ overview: { bots: [crashed] }, instances: views });
    fireEvent.click(rowOf('Ragnarok Cluster'));
    const lines = detailLines();
    expect(Object.keys(lines)).toEqual([
      'Server',
      'State',
      'In game',
      'Players',
      'Its PC',
      'State since',
      'Detail',
      'Relaunch',
      'Uptime, 7 d',
      'Crashes, 24 h',
    ]);
    expect(lines).toMatchObject({
      Server: 'Ragnarok Cluster',
      State: 'Crashed',
      'In game': 'Dead, respawning',
      Players: '5',
      'Its PC': 'Connected',
      Detail: 'The game closed.Fatal error!',
      Relaunch: 'In 2:00',
      'Uptime, 7 d': '91.4%',
      'Crashes, 24 h': '2',
    });
    expect(within(panel()).getByText('The game closed.')).toHaveClass('tone-text-err');
    expect(within(panel()).getByText('2', { selector: 'span' })).toHaveClass('tone-text-err');
  });

  it('a bot on no server shows dashes and no optional lines', () => {
    renderPage({ overview: { bots: [botRecord('bot-0nowhere', { online: false, state: 'idle' })] } });
    fireEvent.click(rowOf('Not on a server'));
    expect(detailLines()).toEqual({
      Server: '—',
      State: 'Offline',
      'In game': '—',
      Players: '—',
      'Its PC': 'Not connected',
      'Uptime, 7 d': '—',
      'Crashes, 24 h': '0',
    });
  });

  it('shows the 12 newest events with a link to the rest in the logs', () => {
    const activity: ActivityEvent[] = Array.from({ length: 14 }, (_, i) => ({
      id: `e${i}`,
      botId: i === 1 ? 'bot-other' : 'bot-00crash',
      at: iso(noon - i * 60_000),
      kind: i === 0 ? 'control' : 'state',
      detail: i === 0 ? 'restart' : 'crashed',
      by: i === 0 ? 'anna' : '',
    }));
    renderPage({ overview: { bots: [crashed], activity }, instances: views });
    fireEvent.click(rowOf('Ragnarok Cluster'));
    const recent = within(panel()).getByRole('region', { name: 'Recent' });
    const lines = within(recent).getAllByRole('listitem');
    expect(lines).toHaveLength(12);
    expect(lines[0]).toHaveTextContent('Was restarted by anna');
    expect(within(lines[1]!).getByText('Crashed')).toHaveClass('tone-text-err');
    expect(within(recent).getByRole('link', { name: 'See all' })).toHaveAttribute(
      'href',
      '#/logs?types=bot&botId=bot-00crash',
    );
  });

  it('without events there is no "Recent"', () => {
    renderPage({ overview: { bots: [crashed] }, instances: views });
    fireEvent.click(rowOf('Ragnarok Cluster'));
    expect(within(panel()).queryByRole('region', { name: 'Recent' })).toBeNull();
  });
});

describe('rights', () => {
  const idle = botRecord('bot-000idle', { serverId: 's-island', state: 'idle' });

  it.each([
    ['the owner', sessionFixture({ owner: true }), true],
    ['a user with bots.manage', sessionFixture({ owner: false, permissions: ['bots.manage'] }), true],
    ['a user without bots.manage', sessionFixture({ owner: false, permissions: ['requests.view'], serverIds: ['s-island'] }), false],
  ])('%s: controls %s', (_, session, controls) => {
    renderPage({ session, overview: { bots: [idle] } });
    fireEvent.click(rowOf('Island PvE'));
    expect(within(panel()).queryByRole('switch', { name: 'Auto-join' }) !== null).toBe(controls);
    expect(within(panel()).queryByRole('combobox', { name: 'Server' }) !== null).toBe(controls);
    expect(within(panel()).getByText('Idle', { selector: '.badge' })).toBeInTheDocument();
  });

  it('a user limited to some servers gets controls only for bots on them, and can move bots only to them', () => {
    const session = sessionFixture({ owner: false, permissions: ['bots.manage'], serverIds: ['s-island', 's-free'] });
    const elsewhere = botRecord('bot-0elsewh', { serverId: 's-rag' });
    const loose = botRecord('bot-00loose', { serverId: null });
    renderPage({ session, overview: { bots: [idle, elsewhere, loose] } });

    fireEvent.click(rowOf('Ragnarok Cluster'));
    expect(within(panel()).queryByRole('switch', { name: 'Auto-join' })).toBeNull();
    expect(within(panel()).getByText("This bot is on a server you can't manage.")).toBeInTheDocument();
    fireEvent.click(rowOf('Not on a server'));
    expect(within(panel()).queryByRole('switch', { name: 'Auto-join' })).toBeNull();
    expect(within(panel()).getByText('Only a user who covers every server can change a bot that is on no server.')).toBeInTheDocument();

    fireEvent.click(rowOf('Island PvE'));
    const picker = within(panel()).getByRole('combobox', { name: 'Server' });
    expect(within(picker).getAllByRole('option').map((option) => [option.textContent, (option as HTMLOptionElement).disabled])).toEqual([
      ['Not on a server', false],
      ['Free Valley', false],
      ['Home Lab (not one of yours)', true],
      ['Island PvE', false],
      ['Ragnarok Cluster (not one of yours)', true],
    ]);
  });

  it("Restart is disabled for a customer's idle bot, with its reason", () => {
    renderPage({ overview: { bots: [idle] } });
    fireEvent.click(rowOf('Island PvE'));
    const restart = within(panel()).getByRole('button', { name: 'Restart' });
    expect(restart).toBeDisabled();
    expect(restart.closest('[title]')).toHaveAttribute('title', "Restart works while it's running");
  });
});

describe('actions', () => {
  const running = botRecord('bot-0runner', { serverId: 's-island' });
  const other = botRecord('bot-0other1', { serverId: 's-rag' });

  it('Restart posts the action, then reloads the overview before the button is idle again', async () => {
    const calls = service(() => ({ status: 200, body: running }));
    const world = renderPage({ overview: { bots: [running, other] } });
    fireEvent.click(rowOf('Island PvE'));
    fireEvent.click(within(panel()).getByRole('button', { name: 'Restart' }));
    expect(within(panel()).getByRole('button', { name: 'Restart' })).toHaveAttribute('aria-busy', 'true');
    await advance(0);
    expect(calls.map((call) => `${call.method} ${call.path} ${call.body}`)).toEqual([
      'POST /account/bots/bot-0runner/control {"action":"restart"}',
    ]);
    expect(calls[0]?.headers.authorization).toBe('Bearer fws_first');
    expect(world.refreshes).toBe(1);
    expect(within(panel()).getByRole('button', { name: 'Restart' })).not.toHaveAttribute('aria-busy');
  });

  it("a refused action shows the service's text in the second banner and does not reload", async () => {
    service(() => ({ status: 409, body: { error: "Restart works while it's running." } }));
    const world = renderPage({ overview: { bots: [running], loadError: 'GET /account/overview?limit=60 failed (500)' } });
    fireEvent.click(rowOf('Island PvE'));
    fireEvent.click(within(panel()).getByRole('switch', { name: 'Auto-join' }));
    await advance(0);
    const banners = screen.getAllByRole('alert');
    expect(banners).toHaveLength(2);
    expect(banners[1]).toHaveTextContent("Restart works while it's running.");
    expect(within(banners[1]!).queryByRole('button')).toBeNull();
    expect(world.refreshes).toBe(0);
    expect(within(panel()).getByRole('switch', { name: 'Auto-join' })).toHaveAttribute('aria-checked', 'true');
    expect(within(panel()).getByRole('switch', { name: 'Auto-join' })).toBeEnabled();
  });

  it('the next action clears the last error', async () => {
    let refuse = true;
    const calls = service(() => (refuse ? { status: 409, body: { error: 'Not now.' } } : { status: 200, body: {} }));
    renderPage({ overview: { bots: [running] } });
    fireEvent.click(rowOf('Island PvE'));
    fireEvent.click(within(panel()).getByRole('button', { name: 'Restart' }));
    await advance(0);
    expect(screen.getByRole('alert')).toHaveTextContent('Not now.');
    refuse = false;
    fireEvent.click(within(panel()).getByRole('button', { name: 'Restart' }));
    expect(screen.queryByRole('alert')).toBeNull();
    await advance(0);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(calls).toHaveLength(2);
  });

  it('the server drop-down names why a server is taken, and moving sends its id or null', async () => {
    const calls = service();
    renderPage({ overview: { bots: [running, other] } });
    fireEvent.click(rowOf('Island PvE'));
    const picker = within(panel()).getByRole('combobox', { name: 'Server' });
    expect(picker).toHaveValue('s-island');
    expect(within(picker).getAllByRole('option').map((option) => [option.textContent, (option as HTMLOptionElement).disabled])).toEqual([
      ['Not on a server', false],
      ['Free Valley', false],
      ['Home Lab (not on Nitrado)', true],
      ['Island PvE', false],
      ['Ragnarok Cluster (has a bot)', true],
    ]);
    expect(within(panel()).getByText('Each server can have one bot. Your servers come from your Nitrado account.')).toBeInTheDocument();

    fireEvent.change(picker, { target: { value: 's-free' } });
    expect(picker).toHaveValue('s-free');
    expect(picker).toBeDisabled();
    await advance(0);
    // Taking it off its server asks first; "Keep" sends nothing and brings the drop-down back.
    fireEvent.change(picker, { target: { value: '' } });
    expect(within(panel()).getByText('Take it off Island PvE?')).toBeInTheDocument();
    fireEvent.click(within(panel()).getByRole('button', { name: 'Keep' }));
    expect(calls).toHaveLength(1);
    expect(within(panel()).getByRole('combobox', { name: 'Server' })).toHaveValue('s-island');
    fireEvent.change(within(panel()).getByRole('combobox', { name: 'Server' }), { target: { value: '' } });
    fireEvent.click(within(panel()).getByRole('button', { name: 'Take it off' }));
    await advance(0);
    expect(calls.map((call) => `${call.method} ${call.path} ${call.body}`)).toEqual([
      'PATCH /account/bots/bot-0runner {"serverId":"s-free"}',
      'PATCH /account/bots/bot-0runner {"serverId":null}',
    ]);
  });

  it('a pending start names its server and can be cancelled; a failed cancel shows only in the banner', async () => {
    let answer: Answer = { status: 200, body: {} };
    const calls = service(() => answer);
    const pending = botRecord('bot-0pending', { serverId: 's-island', state: 'stopped', autoJoin: false, startRequested: true, startsAt: iso(noon + 30_000) });
    const world = renderPage({ overview: { bots: [pending] } });
    fireEvent.click(rowOf('Island PvE'));
    expect(within(panel()).getByText('Starts on Island PvE in 30s.')).toBeInTheDocument();
    answer = { status: 500, body: { error: 'The service is busy.' } };
    const cancelStart = () => {
      fireEvent.click(within(panel()).getByRole('button', { name: 'Cancel' }));
      const question = within(panel()).getByRole('group', { name: 'Cancel' });
      expect(question).toHaveTextContent('Cancel the start and take it off Island PvE?');
      fireEvent.click(within(question).getByRole('button', { name: 'Cancel' }));
    };
    cancelStart();
    await advance(0);
    expect(screen.getByRole('alert')).toHaveTextContent('The service is busy.');
    expect(within(panel()).queryByRole('alert')).toBeNull();
    expect(within(panel()).getByRole('button', { name: 'Cancel' })).toBeEnabled();

    answer = { status: 200, body: {} };
    world.nextOverview = () => ({ bots: [{ ...pending, serverId: null, startRequested: false, startsAt: null }] });
    cancelStart();
    await advance(0);
    expect(calls.at(-1)).toMatchObject({ method: 'PATCH', path: '/account/bots/bot-0pending', body: '{"serverId":null}' });
    expect(within(panel()).queryByText(/^Starts on/)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a pending start without a known server says "its server"', () => {
    renderPage({ overview: { bots: [botRecord('bot-0pending', { serverId: 's-gone', startsAt: iso(noon + 9_000) })] } });
    fireEvent.click(rowOf('Not on a server'));
    expect(within(panel()).getByText('Starts on its server in 9s.')).toBeInTheDocument();
  });
});
