import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App.tsx';
import { placeholderScreens } from './frame/placeholder-screens.tsx';
import type { BotRecord } from './overview-types.ts';
import { clearFallbackMemory } from './secret-store.ts';
import type { Session } from './session-record.ts';
import { stubService, type Answer } from './testing/fake-service.ts';
import { FakeWebSocket } from './testing/fake-web-socket.ts';
import { botRecord } from './testing/fleet-fixtures.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const base = 'http://127.0.0.1:8080';

function bot(id: string, state: string, online = true): BotRecord {
  return botRecord(id, { serverId: 's1', state, online });
}

const threeBots = [bot('bot-00aaaa', 'running'), bot('bot-00bbbb', 'crashed'), bot('bot-00cccc', 'running', false)];

function serve({ admin = false, bots = threeBots, overview }: { admin?: boolean; bots?: BotRecord[]; overview?: Promise<Answer> } = {}) {
  return stubService(base, (call) => {
    if (call.path === '/auth/session') return { status: 200, body: sessionFixture({ admin }) };
    if (call.path === '/auth/refresh') return { status: 200, body: sessionFixture({ admin, token: 'fws_refreshed' }) };
    if (call.path === '/auth/logout') return { status: 204 };
    if (call.path === '/snapshot') return { status: 200, body: { servers: [], unassigned: [] } };
    if (call.path.startsWith('/account/overview')) {
      return overview ?? { status: 200, body: { bots, servers: [{ id: 's1', name: 'Island PvE' }], stats: null, activity: [] } };
    }
    return { status: 404 };
  });
}

function signedInAt(address: string, session: Session = sessionFixture()) {
  sessionStorage.setItem('quillon.dev.session', JSON.stringify(session));
  window.history.replaceState(null, '', `/#${address}`);
}

/** The live feed's socket, once the provider has opened it (its effect may run after the frame is drawn). */
async function feed(): Promise<FakeWebSocket> {
  return vi.waitFor(() => FakeWebSocket.latest());
}

const navigation = () => screen.getByRole('navigation', { name: 'Main' });
const groupLabels = () => within(navigation()).getAllByRole('group').map((group) => group.firstElementChild?.textContent);
const botsEntry = () => within(navigation()).getByRole('link', { name: /^Bots/ });

beforeEach(() => {
  clearFallbackMemory();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
});

describe('App', () => {
  it('sends a visitor to sign in, then into the frame at /bots; the live feed stays while screens change', async () => {
    const user = userEvent.setup();
    window.history.replaceState(null, '', '/#/players');
    serve();
    render(<App screens={placeholderScreens} />);
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(window.location.hash).toBe('#/login');
    await user.type(screen.getByLabelText('Username'), 'anna');
    await user.type(screen.getByLabelText('Token'), 'fwu_good{Enter}');

    expect(await screen.findByRole('heading', { level: 1, name: 'Bots' })).toBeInTheDocument();
    expect(window.location.hash).toBe('#/bots');
    expect(screen.getByText('Not available yet')).toBeInTheDocument();
    expect(screen.getByText('anna')).toBeInTheDocument();
    expect(screen.getByText('Anna’s tribe')).toHaveAttribute('title', 'Anna’s tribe');
    expect(screen.getByText('Reconnecting to the server…')).toBeInTheDocument();
    const socket = await feed();
    act(() => socket.acceptConnection());
    expect(await screen.findByText('Live')).toBeInTheDocument();
    expect(botsEntry()).toHaveAttribute('aria-current', 'page');

    await user.click(within(navigation()).getByRole('link', { name: 'Players' }));
    expect(window.location.hash).toBe('#/players');
    expect(screen.getByRole('heading', { level: 1, name: 'Players' })).toBeInTheDocument();
    expect(within(navigation()).getByRole('link', { name: 'Players' })).toHaveAttribute('aria-current', 'page');
    expect(botsEntry()).not.toHaveAttribute('aria-current');

    // An operator's address, typed by an account user, lands on /bots; nothing reconnects on the way.
    act(() => {
      window.location.hash = '#/admin/bots';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    });
    expect(await screen.findByRole('heading', { level: 1, name: 'Bots' })).toBeInTheDocument();
    expect(window.location.hash).toBe('#/bots');
    expect(FakeWebSocket.created).toHaveLength(1);
    expect(screen.getByText('Live')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(screen.queryByRole('status')).toBeNull();
    expect(FakeWebSocket.latest().closedByPage).toBe(true);
  });

  it('a live feed closed with 4001 shows the sign-in screen with the reason', async () => {
    signedInAt('/bots');
    serve();
    render(<App screens={placeholderScreens} />);
    await screen.findByText('anna');
    const socket = await feed();
    act(() => socket.acceptConnection());
    act(() => socket.closeFromServer(4001, 'plan expired'));
    expect(await screen.findByRole('status')).toHaveTextContent("This account's plan has ended.");
    expect(window.location.hash).toBe('#/login');
  });

  it('sends an operator to /admin/bots and shows only the platform', async () => {
    signedInAt('/bots', sessionFixture({ admin: true }));
    serve({ admin: true });
    render(<App screens={placeholderScreens} />);
    expect(await screen.findByText('Platform admin')).toBeInTheDocument();
    expect(window.location.hash).toBe('#/admin/bots');
    expect(screen.getByText('Admin')).toBeInTheDocument();
    expect(groupLabels()).toEqual(['Platform']);
    expect(within(navigation()).getAllByRole('link').map((link) => link.getAttribute('href'))).toEqual([
      '#/admin/bots',
      '#/admin/accounts',
      '#/admin/pcs',
      '#/admin/sign-ins',
    ]);
  });

  it('names a user without an account "No account"', async () => {
    const session = sessionFixture({ owner: false });
    session.me.account = null;
    signedInAt('/logs?types=bot', session);
    serve();
    render(<App screens={placeholderScreens} />);
    expect(await screen.findByText('No account')).toBeInTheDocument();
    expect(window.location.hash).toBe('#/logs?types=bot');
    expect(screen.getByRole('heading', { level: 1, name: 'Logs' })).toBeInTheDocument();
  });
});

describe('the Bots entry', () => {
  it('shows nothing before the overview, then the attention badge instead of the count', async () => {
    let answer: (value: Answer) => void = () => undefined;
    signedInAt('/bots');
    serve({ overview: new Promise<Answer>((resolve) => (answer = resolve)) });
    render(<App screens={placeholderScreens} />);
    await screen.findByText('anna');
    expect(botsEntry()).toHaveTextContent(/^Bots$/);

    await act(async () => answer({ status: 200, body: { bots: threeBots, servers: [], stats: null, activity: [] } }));
    const badge = within(botsEntry()).getByTitle('2 need attention');
    expect(badge).toHaveTextContent('2');
    expect(botsEntry()).toHaveAccessibleName('Bots 2 need attention');
    expect(within(botsEntry()).queryByText('3')).toBeNull();
  });

  it('shows the count when nothing needs attention, and follows the live state', async () => {
    signedInAt('/players');
    serve({ bots: [bot('bot-00aaaa', 'running'), bot('bot-00bbbb', 'queued'), bot('bot-00cccc', 'stopped', true)] });
    render(<App screens={placeholderScreens} />);
    await screen.findByText('anna');
    await vi.waitFor(() => expect(botsEntry()).toHaveTextContent(/^Bots3$/));
    expect(botsEntry()).toHaveAccessibleName('Bots 3');

    const socket = await feed();
    act(() => socket.acceptConnection());
    // The snapshot has landed (it would replace earlier deltas).
    await screen.findByText('Live');
    act(() =>
      socket.receive({
        t: 'delta',
        instances: { 'bot-00aaaa': { online: true, sections: { instance: { state: 'crashed' } } } },
      }),
    );
    // Live changes are drawn with the next animation frame.
    expect(await within(botsEntry()).findByTitle('1 need attention')).toHaveTextContent('1');
    // A live view whose PC dropped off counts even though the record says running.
    act(() => socket.receive({ t: 'delta', instances: { 'bot-00bbbb': { online: false } } }));
    expect(await within(botsEntry()).findByTitle('2 need attention')).toBeInTheDocument();
  });
});
