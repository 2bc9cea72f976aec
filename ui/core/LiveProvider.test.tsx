import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLive, useLiveFeed, useLiveOverview, type LiveContextValue } from './live-context.ts';
import { LiveProvider, settleDelayMs } from './LiveProvider.tsx';
import type { Session } from './session-record.ts';
import { registerSignOutHandler } from './sign-out.ts';
import { FakeWebSocket } from './testing/fake-web-socket.ts';
import { stubService, type AnswerOverride, type RecordedCall } from './testing/fake-service.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const base = 'http://127.0.0.1:8080';

let context: LiveContextValue;
function Probe() {
  context = useLive();
  return null;
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const snapshot = {
  servers: [{ id: 's1', instances: [{ id: 'bot-a', online: true, state: 'running', sections: { instance: {} } }] }],
  unassigned: [{ id: 'bot-b', online: false, state: 'idle', sections: {} }],
};

const overview = {
  bots: [{ id: 'bot-a', serverId: 's1', state: 'running', online: true }],
  servers: [{ id: 's1', name: 'Island PvE', map: 'TheIsland', nitradoServiceId: null, nitradoStatus: 'started' }],
  stats: { crashes24h: 0, crashesHourly: [], uptime7d: 99, uptimeDaily: [] },
  activity: [{ id: 'e1', botId: 'bot-a', at: '2024-01-01T00:00:00Z', kind: 'online', detail: '', by: '' }],
};

function service(override?: AnswerOverride): RecordedCall[] {
  return stubService(base, async (call) => {
    const special = await override?.(call);
    if (special) return special;
    if (call.path === '/snapshot') return { status: 200, body: snapshot };
    if (call.path === '/account/overview?limit=60') return { status: 200, body: overview };
    return { status: 404 };
  });
}

function overviewLoads(calls: RecordedCall[]): number {
  return calls.filter((call) => call.path === '/account/overview?limit=60').length;
}

function renderLive(session: Session = sessionFixture()) {
  const view = render(
    <LiveProvider session={session} backend={base}>
      <Probe />
    </LiveProvider>,
  );
  return {
    ...view,
    rerenderWith: (next: Session) =>
      view.rerender(
        <LiveProvider session={next} backend={base}>
          <Probe />
        </LiveProvider>,
      ),
  };
}

/** Live changes reach the screen with the next animation frame. */
async function nextFrame(): Promise<void> {
  await advance(16);
}

async function openFeed(): Promise<FakeWebSocket> {
  const socket = FakeWebSocket.latest();
  act(() => socket.acceptConnection());
  await nextFrame();
  return socket;
}

const signOuts: (string | null)[] = [];
let unregister: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  signOuts.length = 0;
  unregister = registerSignOutHandler((reason) => signOuts.push(reason));
});

afterEach(() => unregister());

describe('live feed', () => {
  it('opens with the session subprotocol, then loads the snapshot into the instance map', async () => {
    const calls = service();
    renderLive();
    const socket = FakeWebSocket.latest();
    expect(socket.url).toBe('ws://127.0.0.1:8080/ws/app');
    expect(socket.protocols).toEqual(['quillon', 'session.fws_first']);
    expect(context.live).toMatchObject({ ready: false, connected: false, lastError: null });

    await openFeed();
    expect(context.live.connected).toBe(true);
    expect(context.live.ready).toBe(true);
    expect(calls.find((call) => call.path === '/snapshot')?.headers.authorization).toBe('Bearer fws_first');
    expect(context.live.instances.get('bot-a')).toMatchObject({ serverId: 's1', online: true, sections: { instance: { state: 'running' } } });
    expect(context.live.instances.get('bot-b')).toMatchObject({ serverId: null, online: false });
  });

  it('merges deltas, honours "ready", and ignores frames it cannot read', async () => {
    service((call) => (call.path === '/snapshot' ? { status: 500 } : undefined));
    renderLive();
    const socket = await openFeed();
    expect(context.live.ready).toBe(false);
    act(() => {
      socket.receiveText('not json');
      socket.receive({ t: 'hello' });
      socket.receive({ t: 'delta', instances: { 'bot-c': { online: true, sections: { instance: { state: 'joining' } } } } });
    });
    await nextFrame();
    expect(context.live.ready).toBe(false);
    expect(context.live.instances.get('bot-c')).toMatchObject({ serverId: null, online: true });
    act(() => socket.receive({ t: 'ready' }));
    await nextFrame();
    expect(context.live.ready).toBe(true);
  });

  it('a snapshot replaces the whole map, deltas included', async () => {
    service();
    renderLive();
    const first = await openFeed();
    act(() => first.receive({ t: 'delta', instances: { 'bot-z': { online: true } } }));
    await nextFrame();
    expect(context.live.instances.has('bot-z')).toBe(true);
    act(() => first.fail());
    await advance(1_000);
    await openFeed();
    expect([...context.live.instances.keys()].sort()).toEqual(['bot-a', 'bot-b']);
  });

  it('changes that arrive while the snapshot is on its way stay on top of it', async () => {
    // The service made this snapshot before the bot crashed; the crash arrives on the feed first.
    let holdSnapshot: ((answer: { status: number; body: unknown }) => void) | null = null;
    service((call) => (call.path === '/snapshot' ? new Promise((resolve) => (holdSnapshot = resolve)) : undefined));
    renderLive();
    const socket = await openFeed();
    act(() => socket.receive({ t: 'delta', instances: { 'bot-a': { sections: { instance: { state: 'crashed' } } } } }));
    await nextFrame();
    act(() => holdSnapshot?.({ status: 200, body: snapshot }));
    await nextFrame();
    expect(context.live.ready).toBe(true);
    expect(context.live.instances.get('bot-a')).toMatchObject({ serverId: 's1', online: true, sections: { instance: { state: 'crashed' } } });
    expect(context.live.instances.get('bot-b')).toMatchObject({ serverId: null, online: false });

    // Once the snapshot is in, later deltas apply once, as usual; the next connection's snapshot starts afresh.
    act(() => socket.receive({ t: 'delta', instances: { 'bot-a': { online: false } } }));
    await nextFrame();
    expect(context.live.instances.get('bot-a')?.online).toBe(false);
    act(() => socket.closeFromServer(1006, ''));
    await advance(1_000);
    await openFeed();
    act(() => holdSnapshot?.({ status: 200, body: snapshot }));
    await nextFrame();
    expect(context.live.instances.get('bot-a')).toMatchObject({ online: true, sections: { instance: { state: 'running' } } });
  });

  it('waits 1, 2, 4, 8 and 15 s after five failed connections, and 1 s again after an open', async () => {
    service();
    renderLive();
    const waits: number[] = [];
    for (let attempt = 0; attempt < 5; attempt++) {
      const socket = FakeWebSocket.latest();
      act(() => socket.fail());
      let waited = 0;
      while (FakeWebSocket.latest() === socket) {
        await advance(250);
        waited += 250;
      }
      waits.push(waited);
      expect(context.live).toMatchObject({ connected: false, lastError: 'connection error' });
    }
    expect(waits).toEqual([1_000, 2_000, 4_000, 8_000, 15_000]);

    const opened = await openFeed();
    expect(context.live.lastError).toBeNull();
    act(() => opened.closeFromServer(1001, 'going away'));
    await advance(999);
    expect(FakeWebSocket.latest()).toBe(opened);
    await advance(1);
    expect(FakeWebSocket.created).toHaveLength(7);
  });

  it('a snapshot refused with 401 signs out like every request; one of an earlier connection is dropped', async () => {
    let refuse = false;
    let holdSnapshot: ((answer: { status: number; body: unknown }) => void) | null = null;
    service((call) => {
      if (call.path !== '/snapshot') return undefined;
      if (refuse) return { status: 401 };
      return new Promise((resolve) => (holdSnapshot = resolve));
    });
    renderLive();
    const first = await openFeed();
    act(() => first.closeFromServer(1006, ''));
    await advance(1_000);
    refuse = true;
    await openFeed();
    act(() => holdSnapshot?.({ status: 200, body: snapshot }));
    await nextFrame();
    expect(context.live.ready).toBe(false);
    expect(signOuts).toHaveLength(1);
  });

  it('close 4001 ends the session with its reason and never reconnects', async () => {
    service();
    renderLive();
    const socket = await openFeed();
    act(() => socket.closeFromServer(4001, 'account disabled'));
    expect(signOuts).toEqual(['account disabled']);
    await advance(120_000);
    expect(FakeWebSocket.created).toHaveLength(1);
  });

  it('a refreshed token does not reconnect; the next attempt uses it', async () => {
    const calls = service();
    const { rerenderWith } = renderLive();
    const socket = await openFeed();
    const loadsBefore = overviewLoads(calls);
    rerenderWith(sessionFixture({ token: 'fws_second' }));
    await advance(0);
    expect(FakeWebSocket.created).toHaveLength(1);
    expect(socket.closedByPage).toBe(false);
    // A new session record restarts the poll with an immediate load.
    expect(overviewLoads(calls)).toBe(loadsBefore + 1);
    act(() => socket.fail());
    await advance(1_000);
    expect(FakeWebSocket.latest().protocols).toEqual(['quillon', 'session.fws_second']);
  });

  it('removing the provider closes the socket and stops every timer', async () => {
    const calls = service();
    const { unmount } = renderLive();
    const socket = await openFeed();
    act(() => socket.receive({ t: 'delta', instances: { 'bot-a': { online: false } } }));
    unmount();
    expect(socket.closedByPage).toBe(true);
    const callsAtUnmount = calls.length;
    await advance(120_000);
    expect(calls.length).toBe(callsAtUnmount);
    expect(FakeWebSocket.created).toHaveLength(1);
  });
});

describe('who draws again', () => {
  const renders = { servers: 0, feed: 0, connected: 0, botCount: 0 };
  const drew = (reader: keyof typeof renders) => renders[reader]++;
  function ServersReader() {
    useLiveOverview();
    drew('servers');
    return null;
  }
  function FeedReader() {
    useLiveFeed();
    drew('feed');
    return null;
  }
  const connectedOf = (value: LiveContextValue) => value.live.connected;
  function ConnectedReader() {
    useLive(connectedOf);
    drew('connected');
    return null;
  }
  // A fresh pick each time, judged equal by its figure.
  const botCountOf = (value: LiveContextValue) => ({ count: value.live.instances.size });
  const sameCount = (a: { count: number }, b: { count: number }) => a.count === b.count;
  function BotCountReader() {
    useLive(botCountOf, sameCount);
    drew('botCount');
    return null;
  }
  const resetRenders = () => Object.assign(renders, { servers: 0, feed: 0, connected: 0, botCount: 0 });
  const botState = (bot: string, state: string) => ({ t: 'delta', instances: { [bot]: { sections: { instance: { state } } } } });

  it('a frame of bot changes draws only the screens whose pick changed, once per frame', async () => {
    service();
    render(
      <LiveProvider session={sessionFixture()} backend={base}>
        <ServersReader />
        <FeedReader />
        <ConnectedReader />
        <BotCountReader />
      </LiveProvider>,
    );
    const socket = await openFeed();
    // The load that follows the snapshot.
    await advance(settleDelayMs);
    resetRenders();

    act(() => {
      for (const state of ['joining', 'running', 'crashed']) socket.receive(botState('bot-a', state));
    });
    await nextFrame();
    act(() => socket.receive(botState('bot-b', 'running')));
    await nextFrame();
    expect(renders).toEqual({ servers: 0, feed: 2, connected: 0, botCount: 0 });

    // A new bot changes the count; the connection did not change.
    act(() => socket.receive(botState('bot-c', 'running')));
    await nextFrame();
    expect(renders).toMatchObject({ servers: 0, feed: 3, connected: 0, botCount: 1 });

    // The overview load after the burst gives new records: only now does the server reader draw again.
    await advance(settleDelayMs);
    expect(renders.servers).toBe(1);
    act(() => socket.fail());
    act(() => socket.closeFromServer(1006, ''));
    await nextFrame();
    expect(renders.connected).toBe(1);
  });

  it('a burst of changes sets one settle timer, not one per change', async () => {
    service();
    renderLive();
    const socket = await openFeed();
    await advance(2_000);
    const timers = vi.spyOn(globalThis, 'setTimeout');
    for (let i = 0; i < 10; i++) {
      act(() => socket.receive(botState('bot-a', i % 2 ? 'running' : 'joining')));
      await advance(50);
    }
    expect(timers).toHaveBeenCalledTimes(1);
    timers.mockRestore();
  });
});

describe('overview poller', () => {
  it('loads at once and every 30 s, and keeps the last data when a load fails', async () => {
    let failing = false;
    const calls = service((call) =>
      failing && call.path.startsWith('/account/overview') ? { status: 502, text: 'bad gateway' } : undefined,
    );
    renderLive();
    expect(context.bots).toBeNull();
    await advance(0);
    expect(overviewLoads(calls)).toBe(1);
    expect(context.bots).toEqual(overview.bots);
    expect(context.servers).toEqual(overview.servers);
    expect(context.stats).toEqual(overview.stats);
    expect(context.activity).toEqual(overview.activity);
    failing = true;
    await advance(30_000);
    expect(overviewLoads(calls)).toBe(2);
    expect(context.loadError).toBe('GET /account/overview?limit=60 failed (502)');
    expect(context.bots).toEqual(overview.bots);
    failing = false;
    await advance(30_000);
    expect(context.loadError).toBeNull();
  });

  it('ten deltas 100 ms apart cause one overview load, 1.5 s after the last', async () => {
    const calls = service();
    renderLive();
    const socket = await openFeed();
    // Let the load after the snapshot pass first.
    await advance(2_000);
    const before = overviewLoads(calls);
    for (let i = 0; i < 10; i++) {
      act(() => socket.receive({ t: 'delta', instances: { 'bot-a': { sections: { instance: { playerCount: i } } } } }));
      if (i < 9) await advance(100);
    }
    await advance(1_499);
    expect(overviewLoads(calls)).toBe(before);
    await advance(1);
    expect(overviewLoads(calls)).toBe(before + 1);
    await advance(10_000);
    expect(overviewLoads(calls)).toBe(before + 1);
  });

  it('an operator session skips the overview while the feed still runs', async () => {
    const calls = service();
    renderLive(sessionFixture({ admin: true }));
    const socket = await openFeed();
    act(() => socket.receive({ t: 'delta', instances: { 'bot-a': { online: false } } }));
    await advance(65_000);
    expect(overviewLoads(calls)).toBe(0);
    expect(context.bots).toEqual([]);
    expect(context.servers).toEqual([]);
    expect(context.live.connected).toBe(true);
  });
});

it('useLive outside a LiveProvider stops with a clear message', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => render(<Probe />)).toThrow('useLive outside LiveProvider');
});
