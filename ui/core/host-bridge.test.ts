import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readComputerName } from './computer-name.ts';
import { readDeviceId } from './device-id.ts';
import { callCommand, COMMAND_TIMEOUT_MS, isInsideHost, type WebView2Channel } from './host-bridge.ts';
import { clearFallbackMemory, deleteSecret, readSecret, writeSecret } from './secret-store.ts';
import { installFakeHost, installHostWithStore } from './testing/fake-host.ts';

describe('command bridge', () => {
  it('detects the host only by its page flag being exactly true', () => {
    expect(isInsideHost()).toBe(false);
    (window as { __QUILLON_HOST__?: unknown }).__QUILLON_HOST__ = 'true';
    expect(isInsideHost()).toBe(false);
    window.__QUILLON_HOST__ = true;
    expect(isInsideHost()).toBe(true);
  });

  it('sends the command with its arguments and resolves with the result', async () => {
    const post = installFakeHost(async () => 'stored');
    await expect(callCommand('secret_get', { name: 'session' })).resolves.toBe('stored');
    expect(post).toHaveBeenCalledWith({ command: 'secret_get', args: { name: 'session' } });
  });

  it.each([
    ['an Error', new Error('unknown secret token')],
    ['a bare text', 'unknown secret token'],
  ])('rejects with the host error text when the host rejects with %s', async (_, rejection) => {
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the host may reject with bare text
    installFakeHost(() => Promise.reject(rejection));
    await expect(callCommand('secret_set', { name: 'token', value: 'x' })).rejects.toThrow(
      new Error('unknown secret token'),
    );
  });
});

describe('command bridge on WebView2', () => {
  /** WebView2's channel as the page sees it: what was posted, and answers sent as the host would. */
  function installWebView2() {
    const posted: { id: string; command: string; args: Record<string, unknown> }[] = [];
    const listeners: ((event: { data: unknown }) => void)[] = [];
    const channel: WebView2Channel = {
      postMessage: (message) => posted.push(message as (typeof posted)[number]),
      addEventListener: (_type, listener) => listeners.push(listener),
    };
    window.__QUILLON_HOST__ = true;
    window.chrome = { webview: channel };
    const answer = (data: unknown) => listeners.forEach((listener) => listener({ data }));
    return { posted, answer };
  }

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    delete window.chrome;
  });

  it('pairs each answer with its request by id, whatever order they come back in', async () => {
    const { posted, answer } = installWebView2();
    const first = callCommand('secret_get', { name: 'session' });
    const second = callCommand('computer_name');
    expect(posted.map(({ command, args }) => ({ command, args }))).toEqual([
      { command: 'secret_get', args: { name: 'session' } },
      { command: 'computer_name', args: {} },
    ]);
    const [firstId, secondId] = posted.map((message) => message.id);
    expect(firstId).not.toBe(secondId);
    answer({ id: secondId, ok: true, value: 'desk-7' });
    answer({ id: firstId, ok: false, error: 'unknown secret token' });
    await expect(second).resolves.toBe('desk-7');
    await expect(first).rejects.toThrow(new Error('unknown secret token'));
  });

  it('ignores answers it is not waiting for and keeps waiting for its own', async () => {
    const { posted, answer } = installWebView2();
    const call = callCommand('secret_get', { name: 'session' });
    const id = posted.at(0)?.id;
    for (const stray of [null, 'text', { id: 'unknown', ok: true, value: 'x' }, { id: Number(id), ok: true }, { id }]) {
      answer(stray);
    }
    answer({ id, ok: true, value: null });
    answer({ id, ok: true, value: 'late twin' });
    await expect(call).resolves.toBeNull();
  });

  it('fails a request that never gets an answer after its timeout, and ignores the answer if it comes later', async () => {
    const { posted, answer } = installWebView2();
    const call = callCommand('secret_set', { name: 'session', value: 'S' });
    const failed = expect(call).rejects.toThrow('The desktop host did not answer secret_set in time.');
    await vi.advanceTimersByTimeAsync(COMMAND_TIMEOUT_MS.secret_set - 1);
    let settled = false;
    void call.catch(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    answer({ id: posted.at(0)?.id, ok: true, value: null });
  });
});

describe('computer name', () => {
  it.each([
    ['a name', async () => 'desk-7', 'desk-7'],
    ['null', async () => null, null],
    ['empty text', async () => '', null],
    ['an error', () => Promise.reject(new Error('boom')), null],
  ])('inside the host, %s gives %s', async (_, answer, expected) => {
    installFakeHost(answer);
    await expect(readComputerName()).resolves.toBe(expected);
  });

  it('outside the host there is no name and the bridge is not asked', async () => {
    const post = installFakeHost(async () => 'desk-7');
    delete window.__QUILLON_HOST__;
    await expect(readComputerName()).resolves.toBeNull();
    expect(post).not.toHaveBeenCalled();
  });
});

describe('device id', () => {
  it('is made once as "d-" and a version-4 UUID, then kept', () => {
    const first = readDeviceId();
    expect(first).toMatch(/^d-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(readDeviceId()).toBe(first);
    expect(localStorage.getItem('quillon.device.v1')).toBe(first);
    localStorage.clear();
    expect(readDeviceId()).not.toBe(first);
  });

  it('is absent when local storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage disabled');
    });
    expect(readDeviceId()).toBeNull();
  });
});

describe('secret store', () => {
  it('inside the host goes through the bridge and rejects on store errors', async () => {
    const { store } = installHostWithStore();
    await writeSecret('session', '{"s":1}');
    expect(store.get('session')).toBe('{"s":1}');
    await expect(readSecret('session')).resolves.toBe('{"s":1}');
    await deleteSecret('session');
    await expect(readSecret('session')).resolves.toBeNull();

    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the host rejects with bare text
    installFakeHost(() => Promise.reject('keyring locked'));
    await expect(readSecret('saved-sign-in')).rejects.toThrow('keyring locked');
    await expect(writeSecret('saved-sign-in', 'x')).rejects.toThrow('keyring locked');
  });

  it('runs the operations on one name in the order asked, even when the host answers out of order', async () => {
    const store = new Map<string, string>();
    const delays: Record<string, number> = { secret_delete: 30, secret_set: 0 };
    installFakeHost(async (command, args) => {
      await new Promise((resolve) => setTimeout(resolve, delays[command] ?? 0));
      if (command === 'secret_delete') store.delete(String(args.name));
      if (command === 'secret_set') store.set(String(args.name), String(args.value));
      return null;
    });
    // Sign-out then sign-in: the slow delete must not wipe the new session.
    const done = [deleteSecret('session'), writeSecret('session', 'new')];
    await Promise.all(done);
    expect(store.get('session')).toBe('new');
  });

  it('outside the host keeps the session for the tab and the saved sign-in in memory only', async () => {
    clearFallbackMemory();
    await writeSecret('session', 'S');
    await writeSecret('saved-sign-in', 'R');
    expect(sessionStorage.getItem('quillon.dev.session')).toBe('S');
    const everyStoredValue = [
      ...Object.values<string>({ ...localStorage }),
      ...Object.values<string>({ ...sessionStorage }),
    ];
    expect(everyStoredValue).not.toContain('R');
    await expect(readSecret('saved-sign-in')).resolves.toBe('R');
    await deleteSecret('saved-sign-in');
    await deleteSecret('session');
    await expect(readSecret('saved-sign-in')).resolves.toBeNull();
    await expect(readSecret('session')).resolves.toBeNull();
  });

  it('outside the host ignores storage errors: reads give nothing, writes do nothing', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    await expect(writeSecret('session', 'S')).resolves.toBeUndefined();
    await expect(readSecret('session')).resolves.toBeNull();
  });
});
