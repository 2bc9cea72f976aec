import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App.tsx';
import { clearFallbackMemory } from './secret-store.ts';
import { FakeWebSocket } from './testing/fake-web-socket.ts';
import { stubService } from './testing/fake-service.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const base = 'http://127.0.0.1:8080';

function serve(admin = false) {
  return stubService(base, (call) => {
    if (call.path === '/auth/session') return { status: 200, body: sessionFixture({ admin }) };
    if (call.path === '/auth/refresh') return { status: 200, body: sessionFixture({ admin, token: 'fws_refreshed' }) };
    if (call.path === '/auth/logout') return { status: 204 };
    if (call.path === '/snapshot') {
      return {
        status: 200,
        body: { servers: [{ id: 's1', instances: [{ id: 'bot-4f2a9c', online: true, state: 'running', sections: {} }] }], unassigned: [] },
      };
    }
    if (call.path.startsWith('/account/overview')) {
      return { status: 200, body: { bots: [], servers: [{ id: 's1', name: 'Island PvE' }], stats: null, activity: [] } };
    }
    return { status: 404 };
  });
}

beforeEach(() => {
  clearFallbackMemory();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
});

describe('App', () => {
  it('sends a visitor without a session to the sign-in screen, and on to /bots after signing in', async () => {
    const user = userEvent.setup();
    window.history.replaceState(null, '', '/#/bots');
    serve();
    render(<App />);
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(window.location.hash).toBe('#/login');
    await user.type(screen.getByLabelText('Username'), 'anna');
    await user.type(screen.getByLabelText('Token'), 'fwu_good{Enter}');
    expect(await screen.findByText('anna')).toBeInTheDocument();
    expect(window.location.hash).toBe('#/bots');
    expect(screen.getByText('Reconnecting to the server…')).toBeInTheDocument();

    act(() => FakeWebSocket.latest().acceptConnection());
    expect(await screen.findByText('Live')).toBeInTheDocument();
    const row = (await screen.findByText('4f2a9c')).closest('tr');
    expect(row).not.toBeNull();
    expect(within(row as HTMLElement).getByText('running')).toBeInTheDocument();
    expect(within(row as HTMLElement).getByText('Island PvE')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(screen.queryByRole('status')).toBeNull();
    expect(FakeWebSocket.latest().closedByPage).toBe(true);
  });

  it('a live feed closed with 4001 shows the sign-in screen with the reason', async () => {
    sessionStorage.setItem('quillon.dev.session', JSON.stringify(sessionFixture()));
    window.history.replaceState(null, '', '/#/bots');
    serve();
    render(<App />);
    await screen.findByText('anna');
    act(() => FakeWebSocket.latest().acceptConnection());
    act(() => FakeWebSocket.latest().closeFromServer(4001, 'plan expired'));
    expect(await screen.findByRole('status')).toHaveTextContent("This account's plan has ended.");
    expect(window.location.hash).toBe('#/login');
  });

  it('sends an operator to /admin/bots', async () => {
    sessionStorage.setItem('quillon.dev.session', JSON.stringify(sessionFixture({ admin: true })));
    window.history.replaceState(null, '', '/#/bots');
    serve(true);
    render(<App />);
    expect(await screen.findByText('Platform admin')).toBeInTheDocument();
    expect(window.location.hash).toBe('#/admin/bots');
  });
});
