import type { IncomingMessage } from 'node:http';
import { readJsonBody } from './body.ts';
import { badRequest } from './errors.ts';
import type { Reply } from './reply.ts';

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** Everything a handler gets about one request. */
export interface RequestContext {
  readonly req: IncomingMessage;
  readonly method: Method;
  readonly path: string;
  readonly query: URLSearchParams;
  /** Values of the pattern's ":name" segments, already decoded. */
  readonly params: Readonly<Record<string, string>>;
  /** The network address of the caller, or null when the socket has gone. */
  readonly remoteAddress: string | null;
  /** The JSON body; refuses a missing, oversized, non-JSON or undecodable body with a clear text. */
  body(): Promise<unknown>;
}

export type Handler = (ctx: RequestContext) => Reply | Promise<Reply>;

interface Route {
  readonly method: Method;
  readonly segments: readonly string[];
  readonly handler: Handler;
}

export type RouteMatch =
  | { readonly kind: 'found'; readonly handler: Handler; readonly params: Record<string, string> }
  | { readonly kind: 'wrong-method'; readonly allowed: readonly Method[] }
  | { readonly kind: 'none' };

function splitPath(path: string): string[] {
  return path.split('/').filter((segment) => segment !== '');
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    throw badRequest('The request path is not valid.');
  }
}

function matchSegments(pattern: readonly string[], actual: readonly string[]): Record<string, string> | null {
  if (pattern.length !== actual.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i += 1) {
    const want = pattern[i] as string;
    const got = actual[i] as string;
    if (want.startsWith(':')) params[want.slice(1)] = decodeSegment(got);
    else if (want !== got) return null;
  }
  return params;
}

/** A tiny path router: exact segments and ":name" parameters, one handler per method and pattern. */
export class Router {
  private readonly routes: Route[] = [];

  add(method: Method, pattern: string, handler: Handler): this {
    this.routes.push({ method, segments: splitPath(pattern), handler });
    return this;
  }

  get(pattern: string, handler: Handler): this {
    return this.add('GET', pattern, handler);
  }

  post(pattern: string, handler: Handler): this {
    return this.add('POST', pattern, handler);
  }

  put(pattern: string, handler: Handler): this {
    return this.add('PUT', pattern, handler);
  }

  patch(pattern: string, handler: Handler): this {
    return this.add('PATCH', pattern, handler);
  }

  delete(pattern: string, handler: Handler): this {
    return this.add('DELETE', pattern, handler);
  }

  match(method: string, path: string): RouteMatch {
    const actual = splitPath(path);
    const allowed: Method[] = [];
    for (const route of this.routes) {
      const params = matchSegments(route.segments, actual);
      if (!params) continue;
      if (route.method === method) return { kind: 'found', handler: route.handler, params };
      allowed.push(route.method);
    }
    return allowed.length > 0 ? { kind: 'wrong-method', allowed } : { kind: 'none' };
  }
}

export function createContext(
  req: IncomingMessage,
  method: Method,
  url: URL,
  params: Record<string, string>,
): RequestContext {
  let body: Promise<unknown> | null = null;
  return {
    req,
    method,
    path: url.pathname,
    query: url.searchParams,
    params,
    remoteAddress: req.socket.remoteAddress ?? null,
    body: () => {
      body ??= readJsonBody(req);
      return body;
    },
  };
}
