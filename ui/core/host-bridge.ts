// The page's one way to the native host: named commands with a JSON object of arguments, answered later.

export type HostCommand =
  | 'computer_name'
  | 'secret_get'
  | 'secret_set'
  | 'secret_delete'
  | 'update_check'
  | 'update_install'
  | 'notify';

interface HostMessageHandler {
  postMessage(message: { command: HostCommand; args: Record<string, unknown> }): Promise<unknown>;
}

/** WebView2's channel: posts carry no reply, so answers come back as messages paired by id. */
export interface WebView2Channel {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
}

declare global {
  interface Window {
    /** Set by the host's document-start script; absent in an ordinary browser. */
    __QUILLON_HOST__?: boolean;
    webkit?: { messageHandlers?: { quillon?: HostMessageHandler } };
    chrome?: { webview?: WebView2Channel };
  }
}

/** How long a command may go unanswered before it fails; an install downloads the whole build first. */
export const COMMAND_TIMEOUT_MS: Record<HostCommand, number> = {
  computer_name: 30_000,
  secret_get: 30_000,
  secret_set: 30_000,
  secret_delete: 30_000,
  update_check: 120_000,
  update_install: 35 * 60_000,
  notify: 30_000,
};

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

/** One per channel: numbers each request and settles it with the answer that carries its id. */
class WebView2Transport {
  private readonly pending = new Map<string, Pending>();
  private nextId = 1;

  constructor(private readonly channel: WebView2Channel) {
    channel.addEventListener('message', (event) => this.answer(event.data));
  }

  call(command: HostCommand, args: Record<string, unknown>): Promise<unknown> {
    const id = String(this.nextId++);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`The desktop host did not answer ${command} in time.`));
      }, COMMAND_TIMEOUT_MS[command]);
      this.pending.set(id, { resolve, reject, timer });
      this.channel.postMessage({ id, command, args });
    });
  }

  /** Answers are {id, ok: true, value} or {id, ok: false, error}; anything else, or an id not waiting, is ignored. */
  private answer(data: unknown): void {
    if (!data || typeof data !== 'object' || !('id' in data) || typeof data.id !== 'string') return;
    const waiting = this.pending.get(data.id);
    if (!waiting || !('ok' in data) || typeof data.ok !== 'boolean') return;
    this.pending.delete(data.id);
    clearTimeout(waiting.timer);
    if (data.ok) waiting.resolve('value' in data ? data.value : null);
    else waiting.reject(new Error('error' in data ? errorText(data.error) : 'The desktop host command failed.'));
  }
}

const transports = new WeakMap<WebView2Channel, WebView2Transport>();

function webView2Transport(channel: WebView2Channel): WebView2Transport {
  let transport = transports.get(channel);
  if (!transport) {
    transport = new WebView2Transport(channel);
    transports.set(channel, transport);
  }
  return transport;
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
  const webView2 = window.chrome?.webview;
  if (!handler && !webView2) throw new Error('The desktop host bridge is not available.');
  try {
    if (handler) return await handler.postMessage({ command, args });
    return await webView2Transport(webView2!).call(command, args);
  } catch (reason) {
    throw new Error(errorText(reason));
  }
}
