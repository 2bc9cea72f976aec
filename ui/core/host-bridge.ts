// The page's one way to the native host: named commands with a JSON object of arguments, answered later.

export type HostCommand =
  | 'computer_name'
  | 'secret_get'
  | 'secret_set'
  | 'secret_delete'
  | 'update_check'
  | 'update_install';

interface HostMessageHandler {
  postMessage(message: { command: HostCommand; args: Record<string, unknown> }): Promise<unknown>;
}

declare global {
  interface Window {
    /** Set by the host's document-start script; absent in an ordinary browser. */
    __QUILLON_HOST__?: boolean;
    webkit?: { messageHandlers?: { quillon?: HostMessageHandler } };
  }
}

/** True when the page runs inside the desktop host. */
export function isInsideHost(): boolean {
  return window.__QUILLON_HOST__ === true;
}

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && 'message' in reason && typeof reason.message === 'string') {
    return reason.message;
  }
  return String(reason);
}

/**
 * Runs a host command. Resolves with its result; rejects with an Error whose message is the host's error text,
 * whether the host rejected with an Error or with a bare text.
 */
export async function callCommand(command: HostCommand, args: Record<string, unknown> = {}): Promise<unknown> {
  const handler = window.webkit?.messageHandlers?.quillon;
  if (!handler) throw new Error('The desktop host bridge is not available.');
  try {
    return await handler.postMessage({ command, args });
  } catch (reason) {
    throw new Error(errorText(reason));
  }
}
