import { statSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { USER_TOKEN_PREFIX } from './auth/tokens.ts';
import { DEFAULT_PORT, startService, type RunningService } from './service.ts';

const USAGE = `Usage: npm run dev-service -- [options]

  --port N        port on 127.0.0.1 (default ${DEFAULT_PORT}; 0 picks a free one)
  --ui-dir DIR    built UI to serve at "/" (default build/ui-dist)
  --test-mode     no simulated fleet; turns on the test-only control surface under /__test
  --seed N        seed of the simulated fleet, to repeat a run
  --help          this text`;

interface CommandLine {
  readonly port: number;
  readonly uiDir: string | undefined;
  readonly testMode: boolean;
  readonly seed: number | undefined;
}

function wholeNumber(raw: string, name: string, max: number): number {
  if (!/^\d+$/.test(raw) || Number(raw) > max) throw new Error(`${name} must be a whole number from 0 to ${max}.`);
  return Number(raw);
}

function readCommandLine(argv: readonly string[]): CommandLine | 'help' {
  const { values } = parseArgs({
    args: [...argv],
    options: {
      port: { type: 'string' },
      'ui-dir': { type: 'string' },
      'test-mode': { type: 'boolean', default: false },
      seed: { type: 'string' },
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
  };
}

function isDirectoryNow(dir: string): boolean {
  try {
    return statSync(dir).isDirectory();
  } catch {
    return false;
  }
}

function describe(service: RunningService): string {
  const width = Math.max(...service.demoSignIns.map((entry) => entry.username.length));
  const lines = [
    `Quillon local service listening on ${service.url}${service.testMode ? ' (test mode: no simulated fleet, control surface at /__test)' : ` (fleet seed ${service.seed})`}`,
    isDirectoryNow(service.uiDir)
      ? `UI: ${service.uiDir}`
      : `UI: not built yet (${service.uiDir}); run "npm run build:ui" and reload`,
    `Demo sign-ins (user tokens start with "${USER_TOKEN_PREFIX}"; new ones on every start):`,
    ...service.demoSignIns.map((entry) => `  ${entry.username.padEnd(width)}  ${entry.token}  ${entry.role}`),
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
        : `The service could not start: ${error instanceof Error ? error.message : String(error)}`,
    );
    process.exitCode = 1;
    return;
  }
  console.log(describe(service));

  const stop = (): void => {
    service.close().finally(() => process.exit(0));
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

await main();
