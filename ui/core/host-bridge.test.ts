import { describe, expect, it, vi } from 'vitest';
import { readComputerName } from './computer-name.ts';
import { readDeviceId } from './device-id.ts';
import { callCommand, isInsideHost } from './host-bridge.ts';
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
