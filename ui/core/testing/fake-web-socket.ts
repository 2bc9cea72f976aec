// A stand-in for the browser's WebSocket that tests open, feed and close by hand.

type Listener = ((event: never) => void) | null;

export class FakeWebSocket {
  static readonly CONNECTING = 0;
  static readonly OPEN = 1;
  static readonly CLOSING = 2;
  static readonly CLOSED = 3;
  static created: FakeWebSocket[] = [];

  readonly url: string;
  readonly protocols: string[];
  readyState = FakeWebSocket.CONNECTING;
  closedByPage = false;
  onopen: Listener = null;
  onmessage: Listener = null;
  onerror: Listener = null;
  onclose: Listener = null;

  constructor(url: string, protocols: string | string[] = []) {
    this.url = url;
    this.protocols = Array.isArray(protocols) ? protocols : [protocols];
    FakeWebSocket.created.push(this);
  }

  static latest(): FakeWebSocket {
    const socket = FakeWebSocket.created.at(-1);
    if (!socket) throw new Error('no socket was opened');
    return socket;
  }

  static reset(): void {
    FakeWebSocket.created = [];
  }

  close(): void {
    this.closedByPage = true;
    this.readyState = FakeWebSocket.CLOSED;
  }

  send(): void {
    // The page never sends on the live feed.
  }

  acceptConnection(): void {
    this.readyState = FakeWebSocket.OPEN;
    this.fire('onopen', new Event('open'));
  }

  receive(message: unknown): void {
    this.fire('onmessage', new MessageEvent('message', { data: JSON.stringify(message) }));
  }

  receiveText(text: string): void {
    this.fire('onmessage', new MessageEvent('message', { data: text }));
  }

  /** A refused or dropped connection: an error, then a close with 1006. */
  fail(): void {
    this.fire('onerror', new Event('error'));
    this.closeFromServer(1006, '');
  }

  closeFromServer(code: number, reason: string): void {
    this.readyState = FakeWebSocket.CLOSED;
    this.fire('onclose', new CloseEvent('close', { code, reason }));
  }

  private fire(handler: 'onopen' | 'onmessage' | 'onerror' | 'onclose', event: Event): void {
    const listener = this[handler] as ((event: Event) => void) | null;
    listener?.call(this, event);
  }
}
