import { callCommand, isInsideHost } from './host-bridge.ts';

// The two secrets the program keeps: the current session and the remembered sign-in, each as JSON text.
export type SecretName = 'session' | 'saved-sign-in';

// Outside the host (an ordinary browser during development) the session lives only as long as the tab, and the
// remembered sign-in only in memory: neither is ever written to lasting browser storage.
const fallbackMemory = new Map<SecretName, string>();

function fallbackSessionKey(name: SecretName): string {
  return `quillon.dev.${name}`;
}

function fallbackRead(name: SecretName): string | null {
  if (name === 'saved-sign-in') return fallbackMemory.get(name) ?? null;
  try {
    return sessionStorage.getItem(fallbackSessionKey(name));
  } catch {
    return null;
  }
}

function fallbackWrite(name: SecretName, value: string): void {
  if (name === 'saved-sign-in') {
    fallbackMemory.set(name, value);
    return;
  }
  try {
    sessionStorage.setItem(fallbackSessionKey(name), value);
  } catch {
    // Storage disabled or full: nothing is remembered, the program keeps working.
  }
}

function fallbackDelete(name: SecretName): void {
  if (name === 'saved-sign-in') {
    fallbackMemory.delete(name);
    return;
  }
  try {
    sessionStorage.removeItem(fallbackSessionKey(name));
  } catch {
    // As above.
  }
}

// The host runs commands independently, so a delete followed by a write (sign-out, then sign-in) could reach the
// store in the other order. Operations on one name therefore run one after another, in the order they were asked.
const pending = new Map<SecretName, Promise<unknown>>();

function inOrder<T>(name: SecretName, operation: () => Promise<T>): Promise<T> {
  const previous = pending.get(name) ?? Promise.resolve();
  const next = previous.then(operation, operation);
  const settled = next.catch(() => undefined);
  pending.set(name, settled);
  void settled.then(() => {
    if (pending.get(name) === settled) pending.delete(name);
  });
  return next;
}

/** The stored value, or null when nothing is stored. Inside the host a store failure rejects. */
export function readSecret(name: SecretName): Promise<string | null> {
  if (!isInsideHost()) return Promise.resolve(fallbackRead(name));
  return inOrder(name, async () => {
    const value = await callCommand('secret_get', { name });
    return typeof value === 'string' ? value : null;
  });
}

export function writeSecret(name: SecretName, value: string): Promise<void> {
  if (!isInsideHost()) {
    fallbackWrite(name, value);
    return Promise.resolve();
  }
  return inOrder(name, async () => {
    await callCommand('secret_set', { name, value });
  });
}

export function deleteSecret(name: SecretName): Promise<void> {
  if (!isInsideHost()) {
    fallbackDelete(name);
    return Promise.resolve();
  }
  return inOrder(name, async () => {
    await callCommand('secret_delete', { name });
  });
}

/** Drops the in-memory fallback values; for tests that start from a fresh page. */
export function clearFallbackMemory(): void {
  fallbackMemory.clear();
}
