import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isSafeBaseUrl } from './service-address.ts';
import { useSession, type SessionContextValue } from './session-context.ts';
import type { Session } from './session-record.ts';
import { expiryTimerCapMs, SessionProvider } from './SessionProvider.tsx';
import { forceSignOut } from './sign-out.ts';
import { stubService, type AnswerOverride, type RecordedCall } from './testing/fake-service.ts';
import { installHostWithStore } from './testing/fake-host.ts';
import { sessionFixture } from './testing/session-fixture.ts';
import { clearFallbackMemory } from './secret-store.ts';

const base = 'http://127.0.0.1:8080';
const minute = 60_000;
const hour = 60 * minute;

let context: SessionContextValue;

function Probe() {
  context = useSession();
  return <p data-testid="probe">{`${context.session?.session ?? 'signed out'} | ${context.notice ?? ''}`}</p>;
}

function probeText(): string {
  return screen.getByTestId('probe').textContent ?? '';
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function settle(): Promise<void> {
  await advance(0);
}

async function renderProvider(backend = base) {
  render(
    <SessionProvider backend={backend}>
      <Probe />
    </SessionProvider>,
  );
  await settle();
}

function input(): void {
  fireEvent.keyDown(document.body, { key: 'a' });
}

let refreshes = 0;
/** A service that signs in anybody, hands out new tokens on refresh, and can be overridden per test. */
function standardService(override?: AnswerOverride): RecordedCall[] {
  refreshes = 0;
  return stubService(base, async (call) => {
    const special = await override?.(call);
    if (special) return special;
    if (call.path === '/auth/session') return { status: 200, body: sessionFixture({ token: 'fws_signed_in' }) };
    if (call.path === '/auth/refresh') return { status: 200, body: sessionFixture({ token: `fws_refreshed_${++refreshes}` }) };
    if (call.path === '/auth/logout') return { status: 204 };
    return { status: 404 };
  });
}

function count(calls: RecordedCall[], path: string): number {
  return calls.filter((call) => call.path === path).length;
}

function storeSession(session: Session): void {
  sessionStorage.setItem('quillon.dev.session', JSON.stringify(session));
}

beforeEach(() => {
  vi.useFakeTimers();
  clearFallbackMemory();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('restore at start', () => {
  it('draws nothing until the secrets are read, then restores a valid session and refreshes it once', async () => {
    let release: () => void = () => undefined;
    const { store } = installHostWithStore({ session: JSON.stringify(sessionFixture()) });
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const host = window.webkit?.messageHandlers?.quillon;
    window.webkit = {
      messageHandlers: { quillon: { postMessage: async (message) => (await gate, host?.postMessage(message)) } },
    };
    localStorage.setItem('quillon.session.v1', 'old');
    const calls = standardService();
    const { container } = render(
      <SessionProvider backend={base}>
        <Probe />
      </SessionProvider>,
    );
    await settle();
    expect(container).toBeEmptyDOMElement();
    release();
    await settle();
    expect(probeText()).toMatch(/^fws_refreshed_1 \|/);
    expect(count(calls, '/auth/refresh')).toBe(1);
    expect(localStorage.getItem('quillon.session.v1')).toBeNull();
    expect(JSON.parse(store.get('session') ?? 'null')).toMatchObject({ session: 'fws_refreshed_1' });
  });

  it.each([
    ['an expired session', JSON.stringify(sessionFixture({ expiresAt: new Date(Date.now() - 1000).toISOString() }))],
    ['text that is not JSON', '{"session": '],
    ['JSON that is not a session', '{"session": 5}'],
  ])('treats %s as no session and deletes it', async (_, stored) => {
    const { store } = installHostWithStore({ session: stored });
    standardService();
    await renderProvider();
    expect(probeText()).toBe('signed out | ');
    expect(store.has('session')).toBe(false);
  });

  it('a store that fails to read counts as nothing stored', async () => {
    installHostWithStore();
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the host rejects with bare text
    window.webkit = { messageHandlers: { quillon: { postMessage: () => Promise.reject('keyring locked') } } };
    standardService();
    await renderProvider();
    expect(probeText()).toBe('signed out | ');
    expect(context.saved).toBeNull();
  });
});

describe('activity, idle sign-out and refresh', () => {
  it('signs out after exactly 2 hours without input, telling the service', async () => {
    storeSession(sessionFixture());
    const calls = standardService();
    await renderProvider();
    await advance(2 * hour - 1);
    expect(probeText()).toMatch(/^fws_refreshed_1/);
    expect(count(calls, '/auth/logout')).toBe(0);
    await advance(1);
    expect(probeText()).toBe('signed out | You were signed out after 2 hours without using the app.');
    const logout = calls.find((call) => call.path === '/auth/logout');
    expect(logout?.headers.authorization).toBe('Bearer fws_refreshed_1');
  });

  it('input at 1 h 59 min starts the 2 hours again', async () => {
    storeSession(sessionFixture());
    standardService();
    await renderProvider();
    await advance(119 * minute);
    input();
    await advance(2 * hour - 1);
    expect(probeText()).not.toMatch(/signed out/);
    await advance(1);
    expect(probeText()).toMatch(/^signed out \| You were signed out after 2 hours/);
  });

  it('continuous input refreshes at most once per 15 minutes', async () => {
    storeSession(sessionFixture());
    const calls = standardService();
    await renderProvider();
    for (let second = 0; second < 3600; second += 5) {
      input();
      await advance(5_000);
    }
    // First refresh at the restore, then one each time more than 15 minutes have passed since the last attempt:
    // at 0, 15:05, 30:10 and 45:15.
    expect(count(calls, '/auth/refresh')).toBe(4);
  });

  it('never runs two refreshes at once, and a failed refresh keeps the session', async () => {
    storeSession(sessionFixture());
    let answerRefresh: (status: number) => void = () => undefined;
    const calls = standardService((call) =>
      call.path === '/auth/refresh'
        ? new Promise((resolve) => {
            answerRefresh = (status) => resolve({ status, body: { error: 'down' } });
          })
        : undefined,
    );
    await renderProvider();
    for (let m = 0; m < 40; m++) {
      input();
      await advance(minute);
    }
    expect(count(calls, '/auth/refresh')).toBe(1);
    answerRefresh(503);
    await settle();
    expect(probeText()).toMatch(/^fws_first/);
    input();
    await settle();
    expect(count(calls, '/auth/refresh')).toBe(2);
  });

  it('a refresh answer arriving after sign-out does not sign the user back in', async () => {
    storeSession(sessionFixture());
    let answerRefresh: () => void = () => undefined;
    standardService((call) =>
      call.path === '/auth/refresh'
        ? new Promise((resolve) => {
            answerRefresh = () => resolve({ status: 200, body: sessionFixture({ token: 'fws_late' }) });
          })
        : undefined,
    );
    await renderProvider();
    act(() => context.logout());
    answerRefresh();
    await settle();
    expect(probeText()).toBe('signed out | ');
  });
});

describe('expiry', () => {
  it('signs out at expiresAt with the "expired" notice, without calling the service', async () => {
    const expiresAt = new Date(Date.now() + 5 * hour).toISOString();
    storeSession(sessionFixture({ expiresAt }));
    const calls = standardService((call) => (call.path === '/auth/refresh' ? { status: 503 } : undefined));
    await renderProvider();
    while (Date.parse(expiresAt) - Date.now() > hour) {
      input();
      await advance(hour);
    }
    input();
    await advance(Date.parse(expiresAt) - Date.now() - 1);
    expect(probeText()).toMatch(/^fws_first/);
    await advance(1);
    expect(probeText()).toBe('signed out | Your sign-in ran out (it lasts 12 hours). Sign in again.');
    expect(count(calls, '/auth/logout')).toBe(0);
  });

  it('a session longer than the timer cap is not ended early', async () => {
    const expiresAt = new Date(Date.now() + expiryTimerCapMs + 10 * hour).toISOString();
    storeSession(sessionFixture({ expiresAt }));
    standardService((call) => (call.path === '/auth/refresh' ? { status: 503 } : undefined));
    await renderProvider();
    while (Date.parse(expiresAt) - Date.now() > hour) {
      input();
      await advance(hour);
    }
    expect(probeText()).toMatch(/^fws_first/);
    await advance(Date.parse(expiresAt) - Date.now());
    expect(probeText()).toMatch(/^signed out \| Your sign-in ran out/);
  });
});

describe('login', () => {
  it.each([
    ['https://api.example.com', true],
    ['http://127.0.0.1:8080', true],
    ['http://localhost', true],
    ['http://localhost/', true],
    ['http://example.com', false],
    ['http://localhost.example.com', false],
    ['http://127.0.0.1@example.com', false],
    ['ftp://127.0.0.1', false],
  ])('the base URL %s is safe: %s', (url, safe) => {
    expect(isSafeBaseUrl(url)).toBe(safe);
  });

  it('refuses an unsafe base URL before sending anything', async () => {
    const calls = standardService();
    await renderProvider('http://panel.example.com');
    await expect(context.login('anna', 'fwu_x', false)).rejects.toThrow(
      'This app is set to an unsafe server address (http://panel.example.com). It needs https://.',
    );
    expect(calls).toEqual([]);
  });

  it('sends the device id and the computer name, and remembers the sign-in when asked', async () => {
    const { store } = installHostWithStore();
    const calls = standardService();
    await renderProvider();
    await act(() => context.login('anna', 'fwu_good', true));
    const body = JSON.parse(calls.find((call) => call.path === '/auth/session')?.body ?? '{}') as Record<string, unknown>;
    expect(body).toEqual({
      username: 'anna',
      token: 'fwu_good',
      deviceId: localStorage.getItem('quillon.device.v1'),
      deviceName: 'desk-7',
    });
    expect(probeText()).toBe('fws_signed_in | ');
    expect(context.saved).toEqual({ username: 'anna', token: 'fwu_good' });
    await settle();
    expect(JSON.parse(store.get('saved-sign-in') ?? 'null')).toEqual({ username: 'anna', token: 'fwu_good' });
    // The sign-in itself counts as a refresh: no refresh right after it.
    input();
    await settle();
    expect(count(calls, '/auth/refresh')).toBe(0);
  });

  it('leaves out a device name and id that are not known', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const calls = standardService();
    await renderProvider();
    await act(() => context.login('anna', 'fwu_good', false));
    expect(JSON.parse(calls.find((call) => call.path === '/auth/session')?.body ?? '{}')).toEqual({
      username: 'anna',
      token: 'fwu_good',
    });
  });

  it('a 401 with the remembered token keeps the user name and forgets the token', async () => {
    const { store } = installHostWithStore({ 'saved-sign-in': JSON.stringify({ username: 'anna', token: 'fwu_old' }) });
    standardService((call) =>
      call.path === '/auth/session' ? { status: 401, body: { error: 'wrong username or token' } } : undefined,
    );
    await renderProvider();
    await expect(context.login('anna', 'fwu_other', true)).rejects.toThrow('wrong username or token');
    expect(context.saved).toEqual({ username: 'anna', token: 'fwu_old' });
    await act(() => expect(context.login('anna', 'fwu_old', true)).rejects.toThrow('wrong username or token'));
    expect(context.saved).toEqual({ username: 'anna', token: '' });
    await settle();
    expect(JSON.parse(store.get('saved-sign-in') ?? 'null')).toEqual({ username: 'anna', token: '' });
  });

  it.each([
    [{ status: 403, body: { error: 'user disabled' } }, 'user disabled'],
    [{ status: 502, text: '<html>' }, 'login failed (502)'],
    [{ status: 500, body: {} }, 'login failed (500)'],
  ])('a refused sign-in fails with the service text or the status (%j)', async (answer, text) => {
    standardService((call) => (call.path === '/auth/session' ? answer : undefined));
    await renderProvider();
    await expect(context.login('anna', 'fwu_x', false)).rejects.toThrow(text);
    expect(probeText()).toBe('signed out | ');
  });

  it('signing in without "remember" deletes a remembered sign-in and clears the notice', async () => {
    const { store } = installHostWithStore({ 'saved-sign-in': JSON.stringify({ username: 'anna', token: 'fwu_old' }) });
    standardService();
    await renderProvider();
    await act(() => context.login('anna', 'fwu_new', false));
    await settle();
    expect(context.saved).toBeNull();
    expect(store.has('saved-sign-in')).toBe(false);
  });
});

describe('ending the session', () => {
  it('forceSignOut shows the notice of the reason, and does nothing without a session', async () => {
    storeSession(sessionFixture());
    const calls = standardService();
    await renderProvider();
    act(() => forceSignOut('account disabled'));
    expect(probeText()).toBe('signed out | This account has been turned off.');
    act(() => forceSignOut('idle'));
    expect(probeText()).toBe('signed out | This account has been turned off.');
    expect(count(calls, '/auth/logout')).toBe(0);
    await settle();
    expect(sessionStorage.getItem('quillon.dev.session')).toBeNull();
  });

  it('logout tells the service, deletes the stored session and shows no notice', async () => {
    storeSession(sessionFixture());
    const calls = standardService();
    await renderProvider();
    act(() => context.logout());
    await settle();
    expect(probeText()).toBe('signed out | ');
    expect(count(calls, '/auth/logout')).toBe(1);
    expect(sessionStorage.getItem('quillon.dev.session')).toBeNull();
  });

  it('accountDeleted forgets everything without calling the service', async () => {
    const { store } = installHostWithStore({
      session: JSON.stringify(sessionFixture()),
      'saved-sign-in': JSON.stringify({ username: 'anna', token: 'fwu_old' }),
    });
    const calls = standardService();
    await renderProvider();
    act(() => context.accountDeleted());
    await settle();
    expect(probeText()).toBe('signed out | Your account has been deleted.');
    expect(context.saved).toBeNull();
    expect([...store.keys()]).toEqual([]);
    expect(count(calls, '/auth/logout')).toBe(0);
  });
});
