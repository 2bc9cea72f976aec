import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BotOrders } from './bot-orders.ts';
import { createClock } from './clock.ts';
import { demoSignInsFor, demoTokenHashes, loadDemoData, type DemoSignIn } from './demo-data.ts';
import type { Deps } from './deps.ts';
import { Fleet } from './fleet.ts';
import { allowedOrigins, answerPreflight, applyCors } from './http/cors.ts';
import { HttpError } from './http/errors.ts';
import { sendError, sendReply, type Reply } from './http/reply.ts';
import { Router, createContext, type Method } from './http/router.ts';
import { serveUi } from './http/static-files.ts';
import { LiveHub } from './live/hub.ts';
import { createLiveSocketServer } from './live/socket.ts';
import { createRandom } from './random.ts';
import { registerAccountRoutes } from './routes/account.ts';
import { registerAuthRoutes } from './routes/auth.ts';
import { registerBotRoutes } from './routes/bots.ts';
import { registerDownloadRoutes } from './routes/downloads.ts';
import { registerLiveRoutes } from './routes/live.ts';
import { registerTestControlRoutes, type TestControlOptions } from './routes/test-control.ts';
import { FleetSimulator } from './simulator.ts';
import { applyState, captureState } from './state/saved-state.ts';
import { readStateFile } from './state/state-file.ts';
import { StateKeeper } from './state/state-keeper.ts';
import { Store } from './store.ts';
import { UpdateDownloads } from './updates.ts';

/** The service listens on this address only: it is a stand-in for development on this computer. */
export const HOST = '127.0.0.1';
export const DEFAULT_PORT = 8080;
/** Seed of the demo tokens and the simulated fleet when none is given: the same tokens on every start. */
export const DEFAULT_SEED = 1;

const REPO_ROOT = fileURLToPath(new URL('../../', import.meta.url));
export const DEFAULT_UI_DIR = path.join(REPO_ROOT, 'build', 'ui-dist');

const METHODS: readonly Method[] = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];
/** Paths that belong to the service's interface; anything else is the UI. */
const API_PREFIXES = ['/auth', '/account', '/admin', '/snapshot', '/ws', '/download', '/__test'];

export interface ServiceOptions {
  /** 0 picks a free port. */
  readonly port?: number;
  /** The built UI served at "/". */
  readonly uiDir?: string;
  /** No simulator; the test-only control surface under /__test is on. */
  readonly testMode?: boolean;
  /** Seed of the demo users' tokens and of the simulator's random source; default `DEFAULT_SEED`. */
  readonly seed?: number;
  /**
   * Where sessions and the users' and accounts' on/off and plan states are kept across restarts. Without it
   * nothing is written and every start begins from the demo data.
   */
  readonly stateFile?: string;
  /** Where problems that do not stop the service are reported, one line each; default standard error. */
  readonly report?: (line: string) => void;
  /** Time source (tests); defaults to the system clock. */
  readonly now?: () => number;
  /**
   * Folder of published updates: `latest.json` and the files it names are served under /download/app. Without it
   * every download answers 404.
   */
  readonly updatesDir?: string;
}

export interface RunningService {
  readonly port: number;
  readonly url: string;
  readonly testMode: boolean;
  readonly seed: number;
  readonly uiDir: string;
  /** The demo users' sign-ins; the same seed gives the same tokens. */
  readonly demoSignIns: readonly DemoSignIn[];
  /** The state file in use (absolute), or null when the state is kept in memory only. */
  readonly stateFile: string | null;
  /** Sessions taken over from the state file at start. */
  readonly restoredSessions: number;
  /** The updates folder in use (absolute), or null when no updates are published. */
  readonly updatesDir: string | null;
  close(): Promise<void>;
}

function isMethod(method: string | undefined): method is Method {
  return (METHODS as readonly (string | undefined)[]).includes(method);
}

function isApiPath(pathname: string): boolean {
  return API_PREFIXES.some((prefix) => pathname === prefix || pathname.startsWith(`${prefix}/`));
}

function buildRouter(deps: Deps, downloads: UpdateDownloads, testControl: TestControlOptions | null): Router {
  const router = new Router();
  registerAuthRoutes(router, deps);
  registerLiveRoutes(router, deps);
  registerAccountRoutes(router, deps);
  registerBotRoutes(router, deps);
  registerDownloadRoutes(router, downloads);
  if (testControl) registerTestControlRoutes(router, deps, testControl);
  return router;
}

/** Starts the service on 127.0.0.1 and answers once it listens. */
export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const testMode = options.testMode ?? false;
  const seed = options.seed ?? DEFAULT_SEED;
  const uiDir = path.resolve(options.uiDir ?? DEFAULT_UI_DIR);
  const report = options.report ?? ((line: string) => console.error(line));
  const stateFile = options.stateFile === undefined ? null : path.resolve(options.stateFile);
  const updatesDir = options.updatesDir === undefined ? null : path.resolve(options.updatesDir);
  const clock = createClock(options.now);
  const store = new Store();
  const demoSignIns = demoSignInsFor(seed);
  const tokenHashes = demoTokenHashes(demoSignIns);

  const saved = stateFile === null ? null : readStateFile(stateFile);
  if (saved?.kind === 'unusable') {
    report(`dev-service: ignoring the state file ${stateFile ?? ''} (${saved.reason}); starting from the demo data.`);
  }
  if (saved?.kind === 'loaded') clock.advance(saved.state.clockOffsetMs);
  loadDemoData(store, clock.now(), tokenHashes);
  const restoredSessions = saved?.kind === 'loaded' ? applyState(store, saved.state) : 0;
  const keeper = stateFile === null ? null : new StateKeeper(stateFile, () => captureState(store, clock), report);

  const hub = new LiveHub(store, clock);
  const fleet = new Fleet(store, hub, clock);
  const orders = new BotOrders(store, fleet, clock);
  const deps: Deps = { store, clock, hub, fleet, orders };
  const downloads = new UpdateDownloads(updatesDir);
  const reset = (): void => {
    store.clear();
    orders.clear();
    downloads.useManifestFile();
    loadDemoData(store, clock.now(), tokenHashes);
  };
  const router = buildRouter(deps, downloads, testMode ? { demoSignIns, reset, downloads } : null);

  let origins: ReadonlySet<string> = new Set();
  const live = createLiveSocketServer(deps, () => origins);

  const handle = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    applyCors(req, res, origins);
    const rawUrl = req.url ?? '/';
    if (!rawUrl.startsWith('/')) return sendError(res, 400, 'The request address is not valid.');
    let url: URL;
    try {
      url = new URL(`http://${HOST}${rawUrl}`);
    } catch {
      return sendError(res, 400, 'The request address is not valid.');
    }
    if (req.method === 'OPTIONS') return answerPreflight(req, res, origins);
    const match = isMethod(req.method) ? router.match(req.method, url.pathname) : { kind: 'none' as const };
    if (match.kind === 'found') {
      let reply: Reply;
      try {
        reply = await match.handler(createContext(req, req.method as Method, url, match.params));
      } finally {
        // Before the answer leaves: a client that is told it signed in can rely on the session outliving a restart.
        keeper?.saveIfChanged();
      }
      return sendReply(res, reply);
    }
    if (match.kind === 'wrong-method') {
      return sendError(res, 405, `${req.method ?? ''} is not answered at ${url.pathname}.`, {
        allow: match.allowed.join(', '),
      });
    }
    if (isApiPath(url.pathname)) return sendError(res, 404, `Not found: ${req.method ?? ''} ${url.pathname}`);
    return serveUi(req, res, uiDir, url.pathname);
  };

  const server = createServer((req, res) => {
    handle(req, res).catch((error: unknown) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (error instanceof HttpError) {
        sendError(res, error.status, error.message, error.headers);
        return;
      }
      console.error(`dev-service: ${req.method ?? ''} ${req.url ?? ''} failed:`, error);
      sendError(res, 500, 'The service ran into an error. Try again.');
    });
  });
  server.on('upgrade', (req: IncomingMessage, socket, head: Buffer) => live.handleUpgrade(req, socket, head));

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? DEFAULT_PORT, HOST, () => {
      server.off('error', reject);
      resolve();
    });
  });
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  origins = allowedOrigins(port);

  // Orders run in test mode too, on the service's clock: tests see a control play out, and may pace or step it.
  orders.start();
  const simulator = testMode
    ? null
    : new FleetSimulator(store, fleet, clock, createRandom(seed), (botId) => orders.has(botId));
  simulator?.start();

  return {
    port,
    url: `http://${HOST}:${port}`,
    testMode,
    seed,
    uiDir,
    demoSignIns,
    stateFile,
    restoredSessions,
    updatesDir,
    close: async () => {
      simulator?.stop();
      orders.stop();
      live.close();
      await new Promise<void>((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      });
    },
  };
}
