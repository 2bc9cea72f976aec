import { STATUS_CODES, type IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer } from 'ws';
import { checkSessionToken } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { isAllowedOrigin } from '../http/cors.ts';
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

function refuse(socket: Duplex, status: number, message: string): void {
  const body = JSON.stringify({ error: message });
  socket.end(
    `HTTP/1.1 ${status} ${STATUS_CODES[status] ?? ''}\r\n` +
      'Connection: close\r\n' +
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
 * why the user was signed out. Pages of other origins may not open the feed.
 */
export function createLiveSocketServer(deps: Deps, allowedOrigins: () => ReadonlySet<string>): LiveSocketServer {
  const { store, clock, hub } = deps;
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
      if (checkSessionToken(store, token, clock.now()).kind === 'unknown') return refuse(socket, 401, 'not signed in');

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
