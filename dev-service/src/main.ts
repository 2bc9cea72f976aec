import { demoNitradoTokens } from './nitrado/nitrado-stand-in.ts';
import { statSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { USER_TOKEN_PREFIX } from './auth/tokens.ts';
import { DEFAULT_PORT, DEFAULT_SEED, startService, type RunningService } from './service.ts';
import { StoreUnusableError } from './store/database.ts';

/** A stop that has not finished by then ends the process anyway, so whoever stops the service is not kept waiting. */
const STOP_TIMEOUT_MS = 3000;

const USAGE = `Usage: npm run dev-service -- [options]

  --port N        port on 127.0.0.1 (default ${DEFAULT_PORT}; 0 picks a free one)
  --ui-dir DIR    built UI to serve at "/" (default build/ui-dist)
  --test-mode     no simulated fleet; turns on the test-only control surface under /__test
  --seed N        seed of the demo users' tokens and the simulated fleet (default ${DEFAULT_SEED});
                  the same seed gives the same tokens on every start
  --database F    keep everything in the SQLite database F across restarts; a new database starts with the
                  demo data (without it the database lives in memory)
  --reset-store   set the database aside (renamed, kept) and start a new one with the demo data; also the way
                  past a damaged database, which otherwise stops the start
  --import-state F  take over the sessions and on/off states of an earlier JSON state file once; the file is
                  then renamed to F.migrated
  --fleet-size N  when the database is new: fill the main demo account up to N bots (benchmarks)
  --demo-history  when the database is new: also fill in the demo history (players, logs, ledger, sign-ins) in test
                  mode, where it is left out unless asked for; outside test mode it is always filled in
  --updates-dir D publish the program updates in D (latest.json and the files it names, as written by
                  scripts/release.sh) under /download/app; without it those answer 404
  --help          this text`;

interface CommandLine {
  readonly port: number;
  readonly uiDir: string | undefined;
  readonly testMode: boolean;
  readonly seed: number | undefined;
  readonly database: string | undefined;
  readonly resetStore: boolean;
  readonly importState: string | undefined;
  readonly fleetSize: number | undefined;
  readonly demoHistory: boolean;
  readonly updatesDir: string | undefined;
}

function wholeNumber(raw: string, name: string, max: number): number {
  if (!/^\d+$/.test(raw) || Number(raw) > max) throw new Error(`${name} must be a whole number from 0 to ${max}.`);
  return Number(raw);
}

function nonEmpty(raw: string | undefined, name: string, what = 'a file name'): string | undefined {
  if (raw !== undefined && raw.trim() === '') throw new Error(`${name} needs ${what}.`);
  return raw;
}

function readCommandLine(argv: readonly string[]): CommandLine | 'help' {
  const { values } = parseArgs({
    args: [...argv],
    options: {
      port: { type: 'string' },
      'ui-dir': { type: 'string' },
      'test-mode': { type: 'boolean', default: false },
      seed: { type: 'string' },
      database: { type: 'string' },
      'reset-store': { type: 'boolean', default: false },
      'import-state': { type: 'string' },
      'fleet-size': { type: 'string' },
      'demo-history': { type: 'boolean', default: false },
      'updates-dir': { type: 'string' },
      help: { type: 'boolean', default: false },
    },
    strict: true,
  });
  if (values.help) return 'help';
  return {
    port: values.port === undefined ? DEFAULT_PORT : wholeNumber(values.port, '--port', 65535),
    uiDir: values['ui-dir'],
    testMode: values['test-mode'] ?? false,
    seed: values.seed === undefined ? undefined : wholeNumber(values.seed, '--seed', 2 ** 32 - 1),
    database: nonEmpty(values.database, '--database'),
    resetStore: values['reset-store'] ?? false,
    importState: nonEmpty(values['import-state'], '--import-state'),
    fleetSize: values['fleet-size'] === undefined ? undefined : wholeNumber(values['fleet-size'], '--fleet-size', 100_000),
    updatesDir: nonEmpty(values['updates-dir'], '--updates-dir', 'a folder'),
    demoHistory: values['demo-history'] ?? false,
  };
}

function isDirectoryNow(dir: string): boolean {
  try {
    return statSync(dir).isDirectory();
  } catch {
    return false;
  }
}

function updatesLine(dir: string | null): string {
  if (dir === null) return 'Updates: none published (pass --updates-dir DIR to serve /download/app)';
  // Looked up per request, so a folder made later (by scripts/release.sh) is picked up without a restart.
  return isDirectoryNow(dir) ? `Updates: ${dir}` : `Updates: ${dir} (not there yet; /download/app answers 404 until it is)`;
}

function describe(service: RunningService): string {
  const width = Math.max(...service.demoSignIns.map((entry) => entry.username.length));
  const lines = [
    `Quillon local service listening on ${service.url}${service.testMode ? ' (test mode: no simulated fleet, control surface at /__test)' : ` (fleet seed ${service.seed})`}`,
    isDirectoryNow(service.uiDir)
      ? `UI: ${service.uiDir}`
      : `UI: not built yet (${service.uiDir}); run "npm run build:ui" and reload`,
    service.database === null
      ? 'Database: in memory only (pass --database FILE to keep everything across restarts)'
      : `Database: ${service.database} (${service.seeded ? 'new, with the demo data' : `${service.restoredSessions} session${service.restoredSessions === 1 ? '' : 's'} still signed in`})`,
    updatesLine(service.updatesDir),
    `Demo sign-ins (user tokens start with "${USER_TOKEN_PREFIX}"; the same on every start with seed ${service.seed}):`,
    ...service.demoSignIns.map((entry) => `  ${entry.username.padEnd(width)}  ${entry.token}  ${entry.role}`),
    'Demo Nitrado long-life tokens (link them on the Nitrado screen; any other token is refused):',
    ...demoNitradoTokens(service.seed).map((entry) => `  ${entry.label.padEnd(5)}  ${entry.token}  ${entry.servers.length} game servers`),
  ];
  return lines.join('\n');
}

async function main(): Promise<void> {
  let commandLine: CommandLine | 'help';
  try {
    commandLine = readCommandLine(process.argv.slice(2));
  } catch (error) {
    console.error(`${error instanceof Error ? error.message : String(error)}\n\n${USAGE}`);
    process.exitCode = 2;
    return;
  }
  if (commandLine === 'help') {
    console.log(USAGE);
    return;
  }

  let service: RunningService;
  try {
    service = await startService(commandLine);
  } catch (error) {
    const code = (error as NodeJS.ErrnoException).code;
    console.error(
      code === 'EADDRINUSE'
        ? `Port ${commandLine.port} is already in use. Stop the other program or pass --port.`
        : error instanceof StoreUnusableError
          ? error.message
          : `The service could not start: ${error instanceof Error ? error.message : String(error)}`,
    );
    process.exitCode = 1;
    return;
  }
  console.log(describe(service));

  let stopping = false;
  const stop = (why: string): void => {
    if (stopping) return;
    stopping = true;
    setTimeout(() => {
      console.error(`dev-service: the stop took longer than ${STOP_TIMEOUT_MS / 1000} s; ending now.`);
      process.exit(0);
    }, STOP_TIMEOUT_MS).unref();
    service
      .close()
      .catch((error: unknown) => console.error('dev-service: closing failed:', error))
      .finally(() => {
        console.log(`Quillon local service stopped (${why}).`);
        process.exit(0);
      });
  };
  // A second signal while stopping is ignored: the stop ends the process within STOP_TIMEOUT_MS in any case.
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGTERM', () => stop('SIGTERM'));
}

await main();
