import { STATUS_CODES, type IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer } from 'ws';
import { checkSessionToken } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { isAllowedOrigin } from '../http/cors.ts';
import { HttpError } from '../http/errors.ts';
import { LIMIT_TEXTS, LIVE_RETRY_AFTER_S, LIVE_SOCKET_CAPS, SessionAndAccountLimits, type Caps } from '../http/limits.ts';
import { SESSION_ENDED_CLOSE_CODE } from './hub.ts';

export const LIVE_PATH = '/ws/app';
/** The subprotocol the app asks for and the service answers with. */
export const APP_SUBPROTOCOL = 'quillon';
/** The session token travels as a second subprotocol, "session.{token}", the socket's only credential. */
export const SESSION_SUBPROTOCOL_PREFIX = 'session.';

/** The app never sends anything on the feed; a big frame is a mistake. */
const MAX_INCOMING_FRAME_BYTES = 16 * 1024;

const SUBPROTOCOL_TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;

/** The requested subprotocols, or null when the header is not a valid list. */
export function parseSubprotocols(header: string | undefined): string[] | null {
  if (header === undefined) return [];
  const names = header.split(',').map((name) => name.trim());
  if (names.some((name) => !SUBPROTOCOL_TOKEN.test(name))) return null;
  return new Set(names).size === names.length ? names : null;
}

function refuse(socket: Duplex, status: number, message: string, headers: Readonly<Record<string, string>> = {}): void {
  const body = JSON.stringify({ error: message });
  socket.end(
    `HTTP/1.1 ${status} ${STATUS_CODES[status] ?? ''}\r\n` +
      'Connection: close\r\n' +
      Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('') +
      'Content-Type: application/json; charset=utf-8\r\n' +
      `Content-Length: ${Buffer.byteLength(body)}\r\n` +
      '\r\n' +
      body,
  );
  socket.destroy();
}

export interface LiveSocketServer {
  /** Handles the HTTP server's "upgrade" event. */
  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void;
  close(): void;
}

/**
 * The live feed. The handshake must ask for "quillon" and carry a session token the service issued; a missing or
 * unknown token is refused before the upgrade. A known session that can no longer be used (revoked, run out, or
 * its user, account or plan turned off) is let in and closed at once with 4001 and the reason, so the app can say
 * why the user was signed out. Pages of other origins may not open the feed. A session, and an account, may hold
 * only so many sockets at once: one more is refused before the upgrade with 429 and Retry-After, which the app
 * takes as a failed connection and tries again later.
 */
export function createLiveSocketServer(deps: Deps, allowedOrigins: () => ReadonlySet<string>, caps: Caps = LIVE_SOCKET_CAPS): LiveSocketServer {
  const { store, clock, hub } = deps;
  const limits = new SessionAndAccountLimits(caps, { session: LIMIT_TEXTS.sessionSockets, account: LIMIT_TEXTS.accountSockets }, LIVE_RETRY_AFTER_S);
  const wss = new WebSocketServer({
    noServer: true,
    maxPayload: MAX_INCOMING_FRAME_BYTES,
    handleProtocols: () => APP_SUBPROTOCOL,
  });

  return {
    handleUpgrade(req, socket, head) {
      socket.on('error', () => socket.destroy());
      const path = new URL(req.url ?? '/', 'http://service').pathname;
      if (path !== LIVE_PATH) return refuse(socket, 404, `Not found: ${path}`);
      const origin = req.headers.origin;
      if (origin !== undefined && !isAllowedOrigin(origin, allowedOrigins())) {
        return refuse(socket, 403, 'This origin may not open the live feed.');
      }
      const protocols = parseSubprotocols(req.headers['sec-websocket-protocol']);
      if (protocols === null) return refuse(socket, 400, 'The subprotocol list is not valid.');
      if (!protocols.includes(APP_SUBPROTOCOL)) {
        return refuse(socket, 400, `The live feed needs the subprotocol "${APP_SUBPROTOCOL}".`);
      }
      const sessionProtocol = protocols.find((name) => name.startsWith(SESSION_SUBPROTOCOL_PREFIX));
      if (sessionProtocol === undefined) return refuse(socket, 401, 'sign in first');
      const token = sessionProtocol.slice(SESSION_SUBPROTOCOL_PREFIX.length);
      const found = checkSessionToken(store, token, clock.now());
      if (found.kind === 'unknown') return refuse(socket, 401, 'not signed in');
      if (found.kind === 'ok') {
        try {
          // Held until the socket closes, however the handshake or the feed ends.
          socket.once('close', limits.take(found.session.id, found.account?.id ?? null));
        } catch (error) {
          if (error instanceof HttpError) return refuse(socket, error.status, error.message, error.headers);
          throw error;
        }
      }

      wss.handleUpgrade(req, socket, head, (ws) => {
        ws.on('error', () => ws.terminate());
        const check = checkSessionToken(store, token, clock.now());
        if (check.kind === 'unknown') return ws.close(SESSION_ENDED_CLOSE_CODE, 'revoked');
        if (check.kind === 'ended') return ws.close(SESSION_ENDED_CLOSE_CODE, check.reason);
        hub.add(ws, check.session.id);
        ws.send(JSON.stringify({ t: 'ready' }));
      });
    },
    close() {
      hub.closeAll();
      wss.close();
    },
  };
}
