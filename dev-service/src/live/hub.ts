import type { WebSocket } from 'ws';
import { sessionEndReason } from '../auth/sessions.ts';
import type { Clock } from '../clock.ts';
import type { Store } from '../store.ts';

/** The close code that tells the app its session has ended; the close reason says why. */
export const SESSION_ENDED_CLOSE_CODE = 4001;

/** Longest delay node's timers accept. */
const MAX_TIMER_MS = 2_147_000_000;

interface Connection {
  readonly socket: WebSocket;
  readonly sessionId: string;
  readonly expiryTimer: NodeJS.Timeout;
}

export interface Viewer {
  readonly admin: boolean;
  readonly accountId: string | null;
}

/** Who may see a bot of this account: its own people, and operators (who see every bot). */
function sees(viewer: Viewer, accountId: string | null): boolean {
  return viewer.admin || (accountId !== null && viewer.accountId === accountId);
}

/**
 * The open live-feed sockets. Sends each change to the sockets allowed to see it, and closes a socket with 4001
 * and the reason as soon as its session may no longer be used.
 */
export class LiveHub {
  private readonly connections = new Set<Connection>();

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
  ) {}

  add(socket: WebSocket, sessionId: string): void {
    const session = this.store.sessions.get(sessionId);
    const delay = session ? Math.min(Math.max(session.expiresAt - this.clock.now(), 0), MAX_TIMER_MS) : 0;
    const connection: Connection = {
      socket,
      sessionId,
      // The session runs out while the socket is open: close it then.
      expiryTimer: setTimeout(() => this.recheck(), delay + 1).unref(),
    };
    this.connections.add(connection);
    socket.on('close', () => {
      clearTimeout(connection.expiryTimer);
      this.connections.delete(connection);
    });
  }

  /** Sends one message to every open socket whose user may see bots of this account. */
  publish(accountId: string | null, message: unknown): void {
    const text = JSON.stringify(message);
    for (const connection of this.connections) {
      const viewer = this.viewerOf(connection);
      if (viewer && sees(viewer, accountId) && connection.socket.readyState === connection.socket.OPEN) {
        connection.socket.send(text);
      }
    }
  }

  /** Closes the sockets whose session was revoked, ran out, or whose user, account or plan was turned off. */
  recheck(): void {
    const now = this.clock.now();
    for (const connection of this.connections) {
      const session = this.store.sessions.get(connection.sessionId);
      const reason = session ? sessionEndReason(this.store, session, now) : 'revoked';
      if (reason) this.end(connection, reason);
    }
  }

  /** Closes the sockets of one session, e.g. after the user signed out. */
  endSession(sessionId: string, reason: string): void {
    for (const connection of this.connections) {
      if (connection.sessionId === sessionId) this.end(connection, reason);
    }
  }

  closeAll(): void {
    for (const connection of this.connections) {
      clearTimeout(connection.expiryTimer);
      connection.socket.terminate();
    }
    this.connections.clear();
  }

  private end(connection: Connection, reason: string): void {
    clearTimeout(connection.expiryTimer);
    this.connections.delete(connection);
    connection.socket.close(SESSION_ENDED_CLOSE_CODE, reason);
  }

  private viewerOf(connection: Connection): Viewer | null {
    const session = this.store.sessions.get(connection.sessionId);
    const user = session ? this.store.users.get(session.userId) : undefined;
    return user ? { admin: user.admin, accountId: user.accountId } : null;
  }
}
