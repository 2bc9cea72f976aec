// The live feed's socket: opens with the session token as a subprotocol, reconnects with a growing delay, and
// stops for good when the service ends the session (close code 4001).

export const firstReconnectDelayMs = 1_000;
export const longestReconnectDelayMs = 15_000;
export const sessionEndedCloseCode = 4001;

export interface LiveConnectionEvents {
  opened(): void;
  /** A text frame as received. */
  message(text: string): void;
  failed(): void;
  closed(): void;
  /** The service closed the feed because the session ended; `reason` is the sign-out reason code. */
  sessionEnded(reason: string): void;
}

export class LiveConnection {
  private socket: WebSocket | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private delay = firstReconnectDelayMs;
  private stopped = false;

  constructor(
    private readonly address: string,
    /** Read on every attempt, so a refreshed token is used without reconnecting. */
    private readonly currentToken: () => string,
    private readonly events: LiveConnectionEvents,
  ) {}

  start(): void {
    this.connect();
  }

  stop(): void {
    this.stopped = true;
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    const socket = this.socket;
    this.socket = null;
    if (socket) {
      socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null;
      socket.close();
    }
  }

  private connect(): void {
    if (this.stopped) return;
    let socket: WebSocket;
    try {
      socket = new WebSocket(this.address, ['quillon', `session.${this.currentToken()}`]);
    } catch {
      // A token the browser refuses as a subprotocol fails like a refused connection.
      this.events.failed();
      this.scheduleReconnect();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      this.delay = firstReconnectDelayMs;
      this.events.opened();
    };
    socket.onmessage = (event: MessageEvent) => {
      if (typeof event.data === 'string') this.events.message(event.data);
    };
    socket.onerror = () => this.events.failed();
    socket.onclose = (event: CloseEvent) => {
      this.socket = null;
      this.events.closed();
      if (event.code === sessionEndedCloseCode) {
        this.stopped = true;
        this.events.sessionEnded(event.reason);
        return;
      }
      this.scheduleReconnect();
    };
  }

  private scheduleReconnect(): void {
    if (this.stopped) return;
    const wait = this.delay;
    this.delay = Math.min(this.delay * 2, longestReconnectDelayMs);
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, wait);
  }
}
