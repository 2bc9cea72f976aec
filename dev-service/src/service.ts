import { ACCOUNT_GONE_TEXT } from './auth/guard.ts';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BotOrders } from './fleet/bot-orders.ts';
import { createClock } from './clock.ts';
import { DEMO, demoSignInsFor, demoTokenHashes, loadDemoData, type DemoSignIn } from './demo/demo-data.ts';
import type { Deps } from './deps.ts';
import { Fleet } from './fleet/fleet.ts';
import { allowedOrigins, answerPreflight, applyCors } from './http/cors.ts';
import { HttpError } from './http/errors.ts';
import { sendError, sendReply, type Reply } from './http/reply.ts';
import { Router, createContext, type Method } from './http/router.ts';
import { serveUi } from './http/static-files.ts';
import { LiveHub } from './live/hub.ts';
import { createLiveSocketServer } from './live/socket.ts';
import { pruneSessions, sessionEndReason } from './auth/sessions.ts';
import { SignInPacing } from './auth/sign-in-pacing.ts';
import { allowedHosts, isAllowedHost } from './http/host.ts';
import { DiscordPoster } from './discord/discord-poster.ts';
import { createRandom } from './random.ts';
import { registerAccountRoutes } from './routes/account.ts';
import { registerAuthRoutes } from './routes/auth.ts';
import { registerBotRoutes } from './routes/bots.ts';
import { registerCommandRoutes } from './routes/commands.ts';
import { registerDownloadRoutes } from './routes/downloads.ts';
import { registerEconomyRoutes } from './routes/economy.ts';
import { registerCrossChatRoutes } from './routes/cross-chat.ts';
import { registerBoostRoutes } from './routes/boosts.ts';
import { registerModerationRoutes } from './routes/moderation.ts';
import { registerWipeRoutes } from './routes/wipe.ts';
import { registerTrackerRoutes } from './routes/trackers.ts';
import { registerEventRoutes } from './routes/events.ts';
import { registerEventRecordRoutes } from './routes/event-records.ts';
import { EventRunner } from './events/runner.ts';
import { registerKitRoutes } from './routes/kits.ts';
import { registerLiveRoutes } from './routes/live.ts';
import { registerLogRoutes } from './routes/logs.ts';
import { registerPlayerRoutes } from './routes/players.ts';
import { registerRequestRoutes } from './routes/requests.ts';
import { registerTrendRoutes } from './routes/trends.ts';
import { registerRequestTestRoutes } from './routes/requests-test-control.ts';
import { RequestDeliveries } from './simulation/requests-simulator.ts';
import { registerSignInRoutes } from './routes/sign-ins.ts';
import { registerWalletRoutes } from './routes/wallets.ts';
import { registerUserRoutes } from './routes/users.ts';
import { registerAdminAccountRoutes } from './routes/admin-accounts.ts';
import { registerAdminSignInRoutes } from './routes/admin-sign-ins.ts';
import { registerAdminBotRoutes } from './routes/admin-bots.ts';
import { registerAdminPcRoutes } from './routes/admin-pcs.ts';
import { PcSimulator } from './pcs/pc-simulator.ts';
import { registerNitradoRoutes, type NitradoRouteOptions } from './routes/nitrado.ts';
import { registerAccountDeletionRoutes } from './routes/account-deletion.ts';
import { registerApiRoutes, type ApiRouteOptions } from './routes/api.ts';
import { deliverWebhook } from './api/webhook-delivery.ts';
import { WebhookDispatcher } from './api/webhook-dispatcher.ts';
import { seedDemoApi } from './api/demo-api.ts';
import { demoNitradoTokens, NitradoStandIn } from './nitrado/nitrado-stand-in.ts';
import { loadSecretKey, SecretBox } from './secrets/secret-box.ts';
import { CLOCK_OFFSET_SETTING, registerTestControlRoutes, type TestControlOptions } from './routes/test-control.ts';
import { FleetSimulator } from './simulation/simulator.ts';
import { HistorySimulator } from './simulation/history-simulator.ts';
import { seedDemoTrends } from './demo/demo-trends.ts';
import { TrendSampler } from './simulation/trend-sampler.ts';
import { CommunitySimulator } from './community/community-simulator.ts';
import { BoostWatch } from './community/boost-watch.ts';
import { importStateFile } from './state/import-state.ts';
import { IN_MEMORY, StoreUnusableError, changeCounter, moveAside, openDatabase, type SqliteDatabase } from './store/database.ts';
import { ReadPool } from './store/read-pool.ts';
import { emptyLog, WalCheckpointer, type LogWriter } from './store/wal-checkpointer.ts';
import { WAL_CUT_FACTOR, WAL_OVERDUE_FACTOR, WAL_RESET_BYTES, WalSizeGuard } from './store/wal-size-guard.ts';
import { WalSync } from './store/wal-sync.ts';
import { HeavyReads } from './http/heavy-reads.ts';
import { HEAVY_READ_CAPS } from './http/limits.ts';
import { ChangeAdmission } from './http/change-admission.ts';
import { asideOfChanges, WriteGate } from './store/write-gate.ts';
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
const API_PREFIXES = ['/auth', '/account', '/admin', '/snapshot', '/ws', '/download', '/v1', '/__test'];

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
   * The SQLite database that holds everything across restarts (created with the demo data when missing). Without
   * it the database lives in memory and every start begins from the demo data.
   */
  readonly database?: string;
  /** Sets an existing database aside (renamed, never deleted) and starts a new one from the demo data. */
  readonly resetStore?: boolean;
  /**
   * A state file of the earlier JSON store: its sessions and on/off and plan states are taken over once, then it is
   * renamed to `{file}.migrated`. A missing file is fine.
   */
  readonly importState?: string;
  /** Bots of the main demo account, filled up with generated bots and servers when the database is seeded (benchmarks). */
  readonly fleetSize?: number;
  /**
   * Fill in the demo history (sign-ins, changes, players, logs, ledger) when the database is seeded. Always on outside
   * test mode; in test mode only when asked, since most tests count records and start many services.
   */
  readonly demoHistory?: boolean;
  /** Where problems that do not stop the service are reported, one line each; default standard error. */
  readonly report?: (line: string) => void;
  /** Time source (tests); defaults to the system clock. */
  readonly now?: () => number;
  /**
   * Folder of published updates: `latest.json` and the files it names are served under /download/app. Without it
   * every download answers 404.
   */
  readonly updatesDir?: string;
  /** Test mode only: the one origin outgoing API webhooks may reach without the https and address checks. */
  readonly webhookTestReceiver?: string;
  /**
   * Threads that run the heavy reads (log, player and ledger searches) with a database file; default
   * `DEFAULT_READ_WORKERS`. 0, or a database in memory, runs them on the request thread.
   */
  readonly readWorkers?: number;
  /** The write-ahead log is emptied, while nobody reads, once it is past this size (tests make it small). */
  readonly walResetBytes?: number;
}

export const DEFAULT_READ_WORKERS = 2;

export interface RunningService {
  readonly port: number;
  readonly url: string;
  readonly testMode: boolean;
  readonly seed: number;
  readonly uiDir: string;
  /** The demo users' sign-ins; the same seed gives the same tokens. */
  readonly demoSignIns: readonly DemoSignIn[];
  /** The database file in use (absolute), or null when it lives in memory only. */
  readonly database: string | null;
  /** Whether the database was new and the demo data was put in at this start. */
  readonly seeded: boolean;
  /** Sessions found in the database at start that can still be used. */
  readonly restoredSessions: number;
  /** The updates folder in use (absolute), or null when no updates are published. */
  readonly updatesDir: string | null;
  /** Resolves once the read workers have started (reads sent before wait for them). */
  readsReady(): Promise<void>;
  close(): Promise<void>;
}

function isMethod(method: string | undefined): method is Method {
  return (METHODS as readonly (string | undefined)[]).includes(method);
}

function isApiPath(pathname: string): boolean {
  return API_PREFIXES.some((prefix) => pathname === prefix || pathname.startsWith(`${prefix}/`));
}

function buildRouter(deps: Deps, events: EventRunner, downloads: UpdateDownloads, testControl: TestControlOptions | null, nitrado: NitradoRouteOptions, api: ApiRouteOptions, deliveries: RequestDeliveries): Router {
  const router = new Router();
  registerAuthRoutes(router, deps);
  registerLiveRoutes(router, deps);
  registerAccountRoutes(router, deps);
  registerBotRoutes(router, deps);
  registerEventRoutes(router, deps);
  registerEventRecordRoutes(router, deps, events);
  registerEconomyRoutes(router, deps);
  registerCrossChatRoutes(router, deps);
  registerBoostRoutes(router, deps);
  registerModerationRoutes(router, deps);
  registerWipeRoutes(router, deps);
  registerTrackerRoutes(router, deps);
  registerKitRoutes(router, deps);
  registerCommandRoutes(router, deps);
  registerSignInRoutes(router, deps);
  registerUserRoutes(router, deps);
  registerAdminAccountRoutes(router, deps);
  registerAdminSignInRoutes(router, deps);
  registerAdminBotRoutes(router, deps);
  registerAdminPcRoutes(router, deps);
  registerNitradoRoutes(router, deps, nitrado);
  registerAccountDeletionRoutes(router, deps);
  registerApiRoutes(router, deps, api);
  registerLogRoutes(router, deps);
  registerWalletRoutes(router, deps);
  registerPlayerRoutes(router, deps);
  registerRequestRoutes(router, deps);
  registerTrendRoutes(router, deps);
  registerDownloadRoutes(router, downloads);
  if (testControl) registerTestControlRoutes(router, deps, testControl);
  if (testControl) registerRequestTestRoutes(router, deps, deliveries);
  return router;
}

/** Opens the database; a damaged or unreadable one stops the start with a one-line explanation. */
function openStore(file: string, resetStore: boolean, report: (line: string) => void): { store: Store; db: SqliteDatabase } {
  if (resetStore && file !== IN_MEMORY) {
    const aside = moveAside(file);
    if (aside) report(`dev-service: the database ${file} was set aside as ${aside}; starting from the demo data.`);
  }
  try {
    const db = openDatabase(file);
    try {
      return { store: new Store(file, report, db), db };
    } catch (error) {
      db.close();
      throw error;
    }
  } catch (error) {
    if (!(error instanceof StoreUnusableError)) throw error;
    throw new StoreUnusableError(
      `The database ${file} cannot be used (${error.message}). It was left as it is; start with --reset-store to set it aside and begin from the demo data.`,
    );
  }
}

/** Starts the service on 127.0.0.1 and answers once it listens. */
export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const testMode = options.testMode ?? false;
  const uiDir = path.resolve(options.uiDir ?? DEFAULT_UI_DIR);
  const report = options.report ?? ((line: string) => console.error(line));
  const databaseFile = options.database === undefined ? IN_MEMORY : path.resolve(options.database);
  const updatesDir = options.updatesDir === undefined ? null : path.resolve(options.updatesDir);
  const clock = createClock(options.now);
  const { store, db } = openStore(databaseFile, options.resetStore ?? false, report);

  // The demo tokens follow the seed the database was filled with, so they keep working across restarts.
  const storedSeed = store.setting('seed');
  const seed = storedSeed === null ? (options.seed ?? DEFAULT_SEED) : Number(storedSeed);
  if (storedSeed !== null && options.seed !== undefined && options.seed !== seed) {
    report(`dev-service: the database was filled with seed ${seed}; --seed ${options.seed} applies to new databases only.`);
  }
  const demoHistory = options.demoHistory === true || !testMode;
  const demoSignIns = demoSignInsFor(seed);
  const tokenHashes = demoTokenHashes(demoSignIns);
  const secretBox = new SecretBox(loadSecretKey(databaseFile));
  const fillDemoData = (): void => {
    store.transaction(() => {
      loadDemoData(store, clock.now(), tokenHashes, { fleetSize: options.fleetSize, history: demoHistory });
      seedDemoTrends(store, clock.now());
      // API keys, webhooks and calls come with the history: tests that count them start without.
      if (demoHistory) seedDemoApi(store, secretBox, clock.now());
      store.saveSetting('seed', String(seed));
      store.saveSetting(CLOCK_OFFSET_SETTING, String(clock.offset()));
    });
  };

  clock.advance(Number(store.setting(CLOCK_OFFSET_SETTING) ?? '0') || 0);
  const seeded = store.isEmpty();
  if (seeded) fillDemoData();
  if (options.importState !== undefined) importStateFile(store, clock, path.resolve(options.importState), report);
  pruneSessions(store, clock.now());
  const restoredSessions = [...store.sessions.values()].filter((session) => sessionEndReason(store, session, clock.now()) === null).length;

  // What a removal of an account left when the process stopped goes now, in steps.
  store.accountRemoval.purgeLeftovers().catch((error: unknown) => report(`dev-service: the history of a removed account could not be cleared: ${String(error)}`));
  const hub = new LiveHub(store, clock);
  const fleet = new Fleet(store, hub, clock);
  const orders = new BotOrders(store, fleet, clock);
  const pacing = new SignInPacing();
  const discord = new DiscordPoster(report);
  const readPool = new ReadPool(store, {
    file: databaseFile === IN_MEMORY ? null : databaseFile,
    workers: options.readWorkers ?? DEFAULT_READ_WORKERS,
    logsGeneration: () => store.logs.generation,
    report,
  });
  // A worker reads the file: log entries whose search rows wait for a batch get them first.
  const reads = new HeavyReads(readPool, HEAVY_READ_CAPS, (name) => (name === 'logView' ? store.logs.searchSettled() : null));
  const admission = new ChangeAdmission();
  const deps: Deps = { store, clock, hub, fleet, orders, pacing, discord, reads, changes: admission };
  const walSync = databaseFile === IN_MEMORY ? null : new WalSync(`${databaseFile}-wal`, report);
  const checkpointer = databaseFile === IN_MEMORY ? null : new WalCheckpointer(databaseFile, report);
  const walResetBytes = options.walResetBytes ?? WAL_RESET_BYTES;
  if (checkpointer) {
    db.pragma('wal_autocheckpoint = 0');
    // An emptied log starts again at the front of its file, which keeps its size: cutting it is made in a commit, and
    // freeing a gigabyte on the disk took a quarter of a second. Only a log that grew far past its size (reads that
    // kept it from being emptied) is cut back.
    db.pragma(`journal_size_limit = ${WAL_CUT_FACTOR * walResetBytes}`);
  }
  const changes = changeCounter(db);
  const writeGate = new WriteGate();
  const pageBytes = db.pragma('page_size', { simple: true }) as number;
  const logWriter: LogWriter = {
    hold: (work) => writeGate.hold(work),
    changes,
    copyRest: () => {
      const [result] = db.pragma('wal_checkpoint(PASSIVE)') as { busy: number; log: number; checkpointed: number }[];
      return result !== undefined && result.busy === 0 && result.log === result.checkpointed;
    },
  };
  const logBytes = (): number => (checkpointer?.logFrames ?? 0) * pageBytes;
  // Reads under way get a second to finish; a log that could not be emptied now is tried again a second later.
  const walGuard = checkpointer === null ? null : new WalSizeGuard(logBytes, walResetBytes,
    () => readPool.whileIdle(() => emptyLog(checkpointer, logWriter, logBytes() > WAL_OVERDUE_FACTOR * walResetBytes), 1_000));
  walGuard?.start();
  const downloads = new UpdateDownloads(updatesDir);
  const reset = (): void => {
    orders.clear();
    pacing.clear();
    discord.useReceiver(null);
    downloads.useManifestFile();
    store.transaction(() => {
      store.clear();
      fillDemoData();
    });
  };
  const nitrado = { nitrado: new NitradoStandIn(demoNitradoTokens(seed)), box: secretBox };
  const events = new EventRunner(store, clock, createRandom(seed ^ 0x0e7e47), discord);
  const api = { box: nitrado.box, events, delivery: { testReceiver: testMode ? (options.webhookTestReceiver ?? null) : null } };
  const deliveries = new RequestDeliveries(store, clock);
  const router = buildRouter(deps, events, downloads, testMode ? { demoSignIns, reset, downloads } : null, nitrado, api, deliveries);

  let origins: ReadonlySet<string> = new Set();
  let hosts: ReadonlySet<string> = new Set();
  const live = createLiveSocketServer(deps, () => origins);

  const handle = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    // A page whose own name was pointed at 127.0.0.1 (DNS rebinding) sends its own name here: refused.
    if (!isAllowedHost(req.headers.host, hosts)) {
      return sendError(res, 421, `This service answers only at ${[...hosts].join(' or ')}.`);
    }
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
      // Every change commits inside its handler, so the answer leaves only after the commit, and once it is on disk.
      // A read does not wait: what it may write is bookkeeping (an API key's last use, the call log), which reaches
      // the disk with the next sync, and the connection's change count also moves with every other request's
      // changes that ran meanwhile, which made reads wait for syncs that were not theirs.
      const changing = req.method !== 'GET' && req.method !== 'HEAD';
      const changesBefore = changes();
      const context = createContext(req, req.method as Method, url, match.params);
      // A change waits while the database is held (the log's last copy); reads never do. Its body arriving commits
      // nothing: a slow sender does not keep the log from being emptied.
      const reply: Reply = changing
        ? await writeGate.during(async () => match.handler({ ...context, body: () => asideOfChanges(context.body()) }))
        : await match.handler(context);
      if (walSync && changing && changes() !== changesBefore) await walSync.flush();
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
    const answered = handle(req, res).catch((error: unknown) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (error instanceof HttpError) {
        sendError(res, error.status, error.message, error.headers);
        return;
      }
      // A record whose account went away while the change waited (on a look-up, say) cannot be written: the
      // transaction rolled back, and the caller learns why.
      if (error instanceof Error && (error as { code?: unknown }).code === 'SQLITE_CONSTRAINT_FOREIGNKEY') {
        sendError(res, 404, ACCOUNT_GONE_TEXT);
        return;
      }
      console.error(`dev-service: ${req.method ?? ''} ${req.url ?? ''} failed:`, error);
      sendError(res, 500, 'The service ran into an error. Try again.');
    });
    // A change holds its place until its answer (after the disk) has left.
    void answered.finally(() => admission.answered(req));
  });
  server.on('upgrade', (req: IncomingMessage, socket, head: Buffer) => {
    if (!isAllowedHost(req.headers.host, hosts)) {
      socket.end('HTTP/1.1 421 Misdirected Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
      socket.destroy();
      return;
    }
    live.handleUpgrade(req, socket, head);
  });

  await new Promise<void>((resolve, reject) => {
    const failed = (error: Error): void => {
      walGuard?.stop();
      void readPool.close();
      void checkpointer?.close();
      store.close();
      reject(error);
    };
    server.once('error', failed);
    server.listen(options.port ?? DEFAULT_PORT, HOST, () => {
      server.off('error', failed);
      resolve();
    });
  });
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  origins = allowedOrigins(port);
  hosts = allowedHosts(port);

  // Orders run in test mode too, on the service's clock: tests see a control play out, and may pace or step it.
  orders.start();
  // Event schedules fire in test mode too, on the service's clock, which tests move forward.
  events.start();
  // Game events go out to the accounts' webhooks in test mode too, so tests can watch a delivery arrive.
  const webhooks = new WebhookDispatcher(store, clock, api.box, (url, secret, event, data, signal) =>
    deliverWebhook(url, secret, event, data, clock.now(), { ...api.delivery, signal }),
  );
  webhooks.start();
  // Kits' dinos arrive on the service's clock in test mode too.
  deliveries.start();
  const simulator = testMode
    ? null
    : new FleetSimulator(store, fleet, clock, createRandom(seed), (botId) => orders.has(botId),
      (bot) => store.pcs.byName(bot.machine)?.status !== 'disabled');
  simulator?.start();
  // Players online and bots running are sampled for the trend charts while the fleet moves.
  const trends = testMode ? null : new TrendSampler(store, clock);
  trends?.start();
  // The demo account's players play on while the service runs (never in test mode, where tests drive changes).
  const players = testMode || !demoHistory ? null : new HistorySimulator(store, clock, createRandom(seed + 1), DEMO.accounts.main);
  players?.start();
  const community = testMode || !demoHistory ? null : new CommunitySimulator(store, clock, createRandom(seed + 2), DEMO.accounts.main);
  community?.start();
  // Boosts start and end on the service's clock; in test mode tests look themselves.
  const boostWatch = testMode ? null : new BoostWatch(deps);
  boostWatch?.start();
  const pcs = testMode ? null : new PcSimulator(store, clock, createRandom(seed + 3));
  pcs?.start();

  return {
    port,
    url: `http://${HOST}:${port}`,
    testMode,
    seed,
    uiDir,
    demoSignIns,
    database: databaseFile === IN_MEMORY ? null : databaseFile,
    seeded,
    restoredSessions,
    updatesDir,
    readsReady: () => readPool.ready(),
    close: async () => {
      simulator?.stop();
      trends?.stop();
      players?.stop();
      community?.stop();
      boostWatch?.stop();
      pcs?.stop();
      orders.stop();
      events.stop();
      webhooks.stop();
      deliveries.stop();
      walGuard?.stop();
      live.close();
      await new Promise<void>((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      });
      await Promise.all([readPool.close(), checkpointer?.close()]);
      store.close();
    },
  };
}
