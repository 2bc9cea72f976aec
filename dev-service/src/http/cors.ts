import type { IncomingMessage, ServerResponse } from 'node:http';

/** The desktop host serves the app from this origin (its custom scheme). */
export const APP_ORIGIN = 'quillon://app';

const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE';
const ALLOWED_HEADERS = 'authorization, content-type, if-match';

/** The origins whose pages may call the service: the host's app and the service's own pages (UI in a browser). */
export function allowedOrigins(port: number): ReadonlySet<string> {
  return new Set([APP_ORIGIN, `http://127.0.0.1:${port}`, `http://localhost:${port}`]);
}

export function isAllowedOrigin(origin: string | undefined, allowed: ReadonlySet<string>): boolean {
  return origin !== undefined && allowed.has(origin);
}

/**
 * Adds the CORS headers for an allowed origin. Any other origin gets none, so browsers keep its pages from
 * reading answers or sending credentials.
 */
export function applyCors(req: IncomingMessage, res: ServerResponse, allowed: ReadonlySet<string>): void {
  res.setHeader('vary', 'Origin');
  const origin = req.headers.origin;
  if (!isAllowedOrigin(origin, allowed)) return;
  res.setHeader('access-control-allow-origin', origin as string);
  // How long a paced sign-in must wait; the app's page may read it.
  res.setHeader('access-control-expose-headers', 'retry-after');
}

/** Answers a preflight; the CORS headers themselves come from `applyCors`. */
export function answerPreflight(req: IncomingMessage, res: ServerResponse, allowed: ReadonlySet<string>): void {
  if (isAllowedOrigin(req.headers.origin, allowed)) {
    res.setHeader('access-control-allow-methods', ALLOWED_METHODS);
    res.setHeader('access-control-allow-headers', ALLOWED_HEADERS);
    res.setHeader('access-control-max-age', '600');
  }
  res.writeHead(204);
  res.end();
}
