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
  /** Fires when the session runs out or the account's plan ends, whichever comes first. */
  expiryTimer: NodeJS.Timeout | undefined;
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
    const connection: Connection = { socket, sessionId, expiryTimer: undefined };
    this.connections.add(connection);
    this.arm(connection);
    socket.on('close', () => {
      clearTimeout(connection.expiryTimer);
      this.connections.delete(connection);
    });
  }

  /** Sends one message to every open socket whose user may see bots of this account. */
  publish(accountId: string | null, message: unknown): void {
    const text = JSON.stringify(message);
    const now = this.clock.now();
    for (const connection of this.connections) {
      // A session that ended since the last look (its time or the plan ran out) gets its close, not the message.
      const reason = this.endReasonOf(connection, now);
      if (reason) {
        this.end(connection, reason);
        continue;
      }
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
      const reason = this.endReasonOf(connection, now);
      if (reason) this.end(connection, reason);
      else this.arm(connection);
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

  private endReasonOf(connection: Connection, now: number): string | null {
    const session = this.store.sessions.get(connection.sessionId);
    return session ? sessionEndReason(this.store, session, now) : 'revoked';
  }

  /**
   * Sets the socket's timer to the next moment its session may end on its own: the session's end, or the account's
   * plan end when that comes first (a plan that was given more time meanwhile re-arms it).
   */
  private arm(connection: Connection): void {
    clearTimeout(connection.expiryTimer);
    const session = this.store.sessions.get(connection.sessionId);
    if (!session) return;
    const user = this.store.users.get(session.userId);
    const account = user?.accountId ? this.store.accounts.get(user.accountId) : undefined;
    const now = this.clock.now();
    const planEnd = account?.planEndsAt ?? null;
    const endsAt = planEnd !== null && planEnd > now ? Math.min(planEnd, session.expiresAt) : session.expiresAt;
    const delay = Math.min(Math.max(endsAt - now, 0), MAX_TIMER_MS);
    connection.expiryTimer = setTimeout(() => this.recheck(), delay + 1).unref();
  }

  private viewerOf(connection: Connection): Viewer | null {
    const session = this.store.sessions.get(connection.sessionId);
    const user = session ? this.store.users.get(session.userId) : undefined;
    return user ? { admin: user.admin, accountId: user.accountId } : null;
  }
}
