import { vi } from 'vitest';

// Plays the desktop host: the page flag, and a message handler whose commands the test answers.

export type HostAnswer = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export function installFakeHost(answer: HostAnswer) {
  const postMessage = vi.fn((message: { command: string; args: Record<string, unknown> }) =>
    answer(message.command, message.args),
  );
  window.__QUILLON_HOST__ = true;
  window.webkit = { messageHandlers: { quillon: { postMessage } } };
  return postMessage;
}

/** A host whose secret store is a plain map, with every command logged in order. */
export function installHostWithStore(initial: Record<string, string> = {}) {
  const store = new Map(Object.entries(initial));
  const log: string[] = [];
  const postMessage = installFakeHost(async (command, args) => {
    const name = String(args.name);
    log.push(`${command} ${name}`);
    switch (command) {
      case 'secret_get':
        return store.get(name) ?? null;
      case 'secret_set':
        store.set(name, String(args.value));
        return null;
      case 'secret_delete':
        store.delete(name);
        return null;
      case 'computer_name':
        return 'desk-7';
      default:
        throw new Error(`unknown command ${command}`);
    }
  });
  return { store, log, postMessage };
}
