import { request as httpRequest } from 'node:http';
import WebSocket from 'ws';
import { startService, type RunningService, type ServiceOptions } from '../src/service.ts';

export interface Answer {
  readonly status: number;
  readonly headers: Headers;
  readonly text: string;
  /** The body decoded as JSON, or undefined when there is none or it is not JSON. */
  readonly json: unknown;
}

export interface CallOptions {
  readonly token?: string;
  /** Sent as JSON unless `rawBody` is given. */
  readonly body?: unknown;
  readonly rawBody?: string;
  readonly headers?: Record<string, string>;
}

function decode(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** A service started in-process on a free port, in test mode, with helpers to call it. */
export class TestService {
  private constructor(readonly service: RunningService) {}

  static async start(options: ServiceOptions = {}): Promise<TestService> {
    return new TestService(await startService({ port: 0, testMode: true, seed: 7, ...options }));
  }

  /** Starts a service and signs the named demo users in; their session tokens by name. */
  static async startSignedIn(usernames: readonly string[], options: ServiceOptions = {}): Promise<{ service: TestService; tokens: Record<string, string> }> {
    const service = await TestService.start(options);
    return { service, tokens: await service.signInAll(usernames) };
  }

  get url(): string {
    return this.service.url;
  }

  tokenOf(username: string): string {
    const entry = this.service.demoSignIns.find((signIn) => signIn.username === username);
    if (!entry) throw new Error(`no demo user ${username}`);
    return entry.token;
  }

  async call(method: string, path: string, options: CallOptions = {}): Promise<Answer> {
    const headers: Record<string, string> = { ...options.headers };
    if (options.token !== undefined) headers.authorization = `Bearer ${options.token}`;
    let body: string | undefined;
    if (options.rawBody !== undefined) body = options.rawBody;
    else if (options.body !== undefined) {
      body = JSON.stringify(options.body);
      headers['content-type'] ??= 'application/json';
    }
    const response = await fetch(this.url + path, { method, headers, body });
    const text = await response.text();
    return { status: response.status, headers: response.headers, text, json: decode(text) };
  }

  /** Signs a demo user in and answers the session token. */
  async signIn(username: string, extra: Record<string, unknown> = {}): Promise<string> {
    const answer = await this.call('POST', '/auth/session', {
      body: { username, token: this.tokenOf(username), ...extra },
    });
    if (answer.status !== 200) throw new Error(`sign-in of ${username} failed: ${answer.status} ${answer.text}`);
    return (answer.json as { session: string }).session;
  }

  /** Signs the named demo users in, one after another; their session tokens by name. */
  async signInAll(usernames: readonly string[]): Promise<Record<string, string>> {
    const tokens: Record<string, string> = {};
    for (const username of usernames) tokens[username] = await this.signIn(username);
    return tokens;
  }

  /** Calls the test-only control surface and insists that it worked. */
  async control(path: string, body?: unknown): Promise<unknown> {
    const answer = await this.call('POST', `/__test${path}`, { body: body ?? {} });
    if (answer.status !== 200) throw new Error(`control ${path} failed: ${answer.status} ${answer.text}`);
    return answer.json;
  }

  /** A raw GET that keeps the path exactly as written (fetch would resolve "..").  */
  rawGet(path: string, headers: Record<string, string> = {}): Promise<{ status: number; type: string; text: string }> {
    return new Promise((resolve, reject) => {
      const req = httpRequest(`${this.url}/`, { path, headers }, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk: string) => (text += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, type: String(res.headers['content-type']), text }));
      });
      req.on('error', reject);
      req.end();
    });
  }

  /**
   * Starts a request whose body is held back after its first byte, so something else can happen while it is still
   * arriving; `finish` sends the rest and answers the reply.
   */
  async slowCall(method: string, path: string, options: { token?: string; body: unknown; headers?: Record<string, string> }): Promise<{ finish: () => Promise<Answer> }> {
    const body = Buffer.from(JSON.stringify(options.body));
    const headers: Record<string, string> = { 'content-type': 'application/json', 'content-length': String(body.length), ...options.headers };
    if (options.token !== undefined) headers.authorization = `Bearer ${options.token}`;
    const req = httpRequest(`${this.url}${path}`, { method, headers });
    const answer = new Promise<Answer>((resolve, reject) => {
      req.on('response', (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk: string) => (text += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: new Headers(res.headers as Record<string, string>), text, json: decode(text) }));
      });
      req.on('error', reject);
    });
    req.flushHeaders();
    req.write(body.subarray(0, 1));
    // The handler has started (and looked at what it looks at before the body) once the service saw the first byte.
    await new Promise((resolve) => setTimeout(resolve, 30));
    return {
      finish: () => {
        req.end(body.subarray(1));
        return answer;
      },
    };
  }

  close(): Promise<void> {
    return this.service.close();
  }
}

/** What became of a live-feed connection attempt. */
export type SocketOutcome =
  | { readonly kind: 'open'; readonly socket: LiveClient }
  | { readonly kind: 'refused'; readonly status: number; readonly body: string };

/** A live-feed client that keeps what it received, for assertions. */
export class LiveClient {
  readonly messages: unknown[] = [];
  private waiters: (() => void)[] = [];
  readonly closed: Promise<{ code: number; reason: string }>;

  constructor(readonly socket: WebSocket) {
    socket.on('message', (data) => {
      this.messages.push(JSON.parse(String(data)) as unknown);
      for (const wake of this.waiters.splice(0)) wake();
    });
    this.closed = new Promise((resolve) => {
      socket.on('close', (code, reason) => resolve({ code, reason: reason.toString() }));
    });
  }

  /** Waits until a message passes the test (already received ones count). */
  async next(test: (message: unknown) => boolean, timeoutMs = 2000): Promise<unknown> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.messages.find(test);
      if (found !== undefined) return found;
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no such message; got ${JSON.stringify(this.messages)}`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
  }

  close(): void {
    this.socket.close();
  }
}

export function openLive(
  url: string,
  protocols: string[],
  options: { origin?: string } = {},
): Promise<SocketOutcome> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`${url.replace(/^http/, 'ws')}/ws/app`, protocols, options);
    const client = new LiveClient(socket);
    socket.once('open', () => resolve({ kind: 'open', socket: client }));
    socket.once('unexpected-response', (_req, res) => {
      let body = '';
      res.on('data', (chunk: Buffer) => (body += chunk.toString()));
      res.on('end', () => resolve({ kind: 'refused', status: res.statusCode ?? 0, body }));
    });
    socket.once('error', (error) => reject(error));
  });
}

export async function openLiveAs(service: TestService, sessionToken: string): Promise<LiveClient> {
  const outcome = await openLive(service.url, ['quillon', `session.${sessionToken}`]);
  if (outcome.kind !== 'open') throw new Error(`live feed refused: ${outcome.status} ${outcome.body}`);
  return outcome.socket;
}
