// Load on the local service: many readers of the heavy screens (log searches, player searches, ledger pages) and
// writers of points at once, while one light request (the overview) is timed on its own. The service runs as a
// separate process with the demo history in a database file, so the load generator never shares its event loop.
//
//   npm run bench:service-load                 200 readers + 50 writers for 60 s, then the wipe phase
//   npm run bench:service-load -- --seconds 20 --readers 50 --writers 10 --flooders 8
//   npm run bench:service-load -- --seconds 20 --no-wipe --profile /tmp/prof   (where the request thread's time goes)
//
// Two phases. The main one: readers and writers (both wait as long as a 429's Retry-After asks, as the app's users
// would), and one more session flooding one-letter log searches without ever waiting. Then the wipe phase: readers
// and writers go on while one account's full wipe (every kind, every server) runs, until a second after it answered.
// The load's callers stand for browsers on other computers: on this machine they run at a lower CPU priority than the
// service (nice 10 for this thread only), so the figures are the service's and not its fight for the CPUs with its own
// load generator; --same-priority leaves them equal. The light request is timed from a thread of its own
// (light-prober.ts) at the normal priority. A request that meets a reset on a kept-alive
// socket the service had just closed as idle is sent again once, as browsers do, and counted apart.
// Prints, per phase, the light request's p50/p99, the heavy reads' and writes' throughput and p99, every answer that
// was not a success by status, connection failures, the wipe's time, and the service's memory before and after.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { setPriority, tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { Agent, request } from 'node:http';
import { startService } from '../src/service.ts';
import { startProgram } from '../test/service-program.ts';
import { LightProber, type LightSample } from './light-prober.ts';
import { printHottest } from './cpu-profile.ts';

const { values: args } = parseArgs({
  options: {
    seconds: { type: 'string', default: '60' },
    readers: { type: 'string', default: '200' },
    writers: { type: 'string', default: '50' },
    flooders: { type: 'string', default: '8' },
    // Run the load's callers at the service's own priority (by default they run below it).
    'same-priority': { type: 'boolean', default: false },
    // Leave out the wipe phase.
    'no-wipe': { type: 'boolean', default: false },
    // Record the service's CPU profiles into this folder and print where its request thread spent its time.
    profile: { type: 'string' },
  },
});
const SECONDS = Number(args.seconds);
const READERS = Number(args.readers);
const WRITERS = Number(args.writers);
const FLOODERS = Number(args.flooders);
/** The service starts its read workers after it listens: the load waits for them rather than timing their start. */
const WARM_UP_MS = 5_000;
const LIGHT_EVERY_MS = 50;
const LIGHT_P99_GOAL_MS = 50;
// Sessions of one account, as many people would hold: one for the light request, one for the flood, the rest
// shared by the readers and writers.
const SESSIONS = 20;

const SEARCH_WORDS = ['a', 'e', 'ab', 'kit', 'rex', 'crash', 'island', 'point', 'ban', 'give', 'drop', 'zzz'];
const LETTERS = 'abcdefghijklmnopqrstuvwxyz0123456789';
const WIPE_KINDS = ['balances', 'ledger', 'playtime', 'kitClaims', 'commandUses', 'players', 'tribeHistory', 'moderation', 'signIns', 'seasons'];

interface Figures {
  readonly latencies: number[];
  ok: number;
  readonly statuses: Map<number, number>;
  failures: number;
  readonly failureKinds: Map<string, number>;
}

const figures = (): Figures => ({ latencies: [], ok: 0, statuses: new Map(), failures: 0, failureKinds: new Map() });

function percentile(values: readonly number[], p: number): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)] as number;
}

function rssMb(pid: number): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((entry) => entry.startsWith('VmRSS:'));
  return Number(/(\d+)/.exec(line ?? '')?.[1] ?? Number.NaN) / 1024;
}

/** The nice value of the load's callers (this thread), unless --same-priority. */
const LOAD_PRIORITY = 10;
const IDLE_RESET = 'ECONNRESET (idle socket)';

const pick = <T,>(list: readonly T[]): T => list[Math.floor(Math.random() * list.length)] as T;

const dir = mkdtempSync(path.join(tmpdir(), 'quillon-load-'));
// The demo history is filled in here first (it takes a while on a busy machine), so the service's start is quick.
const filling = await startService({ port: 0, testMode: true, demoHistory: true, database: path.join(dir, 'load.db'), readWorkers: 0, report: () => undefined });
await filling.close();
const profileDir = args.profile === undefined ? null : path.resolve(args.profile);
const program = await startProgram(process.execPath, [
  ...(profileDir === null ? [] : ['--cpu-prof', `--cpu-prof-dir=${profileDir}`]),
  '--import', 'tsx', 'dev-service/src/main.ts',
  '--port', '0', '--test-mode', '--demo-history', '--database', path.join(dir, 'load.db'),
]);
// One pool of sockets for everyone, as many as there are callers: each caller is its own browser.
const agent = new Agent({ keepAlive: true, maxSockets: READERS + WRITERS + 8 });

try {
  const pid = program.child.pid as number;
  const token = /^\s+anna\s+(\S+)\s/m.exec(program.output())?.[1];
  if (!token) throw new Error(`no demo sign-in for anna in:\n${program.output()}`);

  let idleRetries = 0;
  const call = async (method: string, route: string, session: string | null, body?: unknown): Promise<{ status: number; json: unknown; retryAfterS: number }> => {
    try {
      return await callOnce(method, route, session, body);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== IDLE_RESET) throw error;
      idleRetries += 1;
      return callOnce(method, route, session, body);
    }
  };
  const callOnce = (method: string, route: string, session: string | null, body?: unknown): Promise<{ status: number; json: unknown; retryAfterS: number }> =>
    new Promise((resolve, reject) => {
      const payload = body === undefined ? undefined : JSON.stringify(body);
      const req = request(program.url + route, {
        method,
        agent,
        headers: {
          ...(session ? { authorization: `Bearer ${session}` } : {}),
          ...(payload === undefined ? {} : { 'content-type': 'application/json', 'content-length': Buffer.byteLength(payload) }),
        },
      }, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk: string) => (text += chunk));
        res.on('error', reject);
        res.on('end', () => {
          let json: unknown = null;
          try {
            json = text === '' ? null : JSON.parse(text);
          } catch {
            json = null;
          }
          resolve({ status: res.statusCode ?? 0, json, retryAfterS: Number(res.headers['retry-after'] ?? 0) });
        });
      });
      req.on('error', (error: NodeJS.ErrnoException) => {
        // A reset on a kept-alive socket that the service had just closed as idle, told apart from the others.
        if (req.reusedSocket && error.code === 'ECONNRESET') error.code = IDLE_RESET;
        reject(error);
      });
      req.end(payload);
    });

  const sessions: string[] = [];
  for (let i = 0; i < SESSIONS; i += 1) {
    const answer = await call('POST', '/auth/session', null, { username: 'anna', token, deviceId: `load-${i}` });
    if (answer.status !== 200) throw new Error(`sign-in ${i} answered ${answer.status}`);
    sessions.push((answer.json as { session: string }).session);
  }
  const firstPage = await call('GET', '/account/players?status=all', sessions[0] as string);
  const xuids = ((firstPage.json as { players: { xuid?: string; key: string }[] }).players ?? [])
    .map((player) => player.xuid ?? player.key.replace(/^x:/, ''))
    .filter((xuid) => /^\d+$/.test(xuid));
  if (xuids.length === 0) throw new Error('no players to give points to');

  const heavyRoutes = (): string => {
    const word = encodeURIComponent(pick(SEARCH_WORDS));
    switch (Math.floor(Math.random() * 4)) {
      case 0:
        return `/account/logs?q=${word}&limit=50`;
      case 1:
        return `/account/logs?types=bot,request&q=${word}&limit=100`;
      case 2:
        return `/account/players?q=${word}&status=all&page=${Math.floor(Math.random() * 3)}`;
      default:
        return `/account/economy/ledger?page=${Math.floor(Math.random() * 200)}`;
    }
  };

  interface Phase {
    readonly name: string;
    readonly seconds: () => number;
    readonly light: Figures;
    readonly reads: Figures;
    readonly writes: Figures;
    readonly flood: Figures;
  }
  const phase = (name: string, seconds: () => number): Phase => ({ name, seconds, light: figures(), reads: figures(), writes: figures(), flood: figures() });
  const record = async (into: Figures, run: () => Promise<{ status: number; retryAfterS: number }>): Promise<number> => {
    const started = performance.now();
    try {
      const { status, retryAfterS } = await run();
      into.latencies.push(performance.now() - started);
      if (status < 300) into.ok += 1;
      else into.statuses.set(status, (into.statuses.get(status) ?? 0) + 1);
      return status === 429 ? retryAfterS * 1000 : 0;
    } catch (error) {
      into.failures += 1;
      const cause = (error as NodeJS.ErrnoException).code ?? (error as Error).message;
      into.failureKinds.set(cause, (into.failureKinds.get(cause) ?? 0) + 1);
      return 0;
    }
  };
  const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

  // The session sending the light request holds nothing else.
  const proberSession = sessions[0] as string;
  const floodSession = sessions[1] as string;
  const loadSessions = sessions.slice(2);
  const load = (current: () => Phase, running: () => boolean) => {
    // Readers and writers wait as long as a 429 asks, as people of the account would.
    const reader = async (i: number) => {
      const session = loadSessions[i % loadSessions.length] as string;
      while (running()) await pause(await record(current().reads, () => call('GET', heavyRoutes(), session)));
    };
    const writer = async (i: number) => {
      const session = loadSessions[i % loadSessions.length] as string;
      while (running()) {
        await pause(await record(current().writes, () => call('POST', '/account/economy/adjust', session, { xuid: pick(xuids), mode: 'give', amount: 1, note: 'load' })));
      }
    };
    return [...Array.from({ length: READERS }, (_, i) => reader(i)), ...Array.from({ length: WRITERS }, (_, i) => writer(i))];
  };

  await pause(WARM_UP_MS);
  const rssBefore = rssMb(pid);
  let rssPeak = rssBefore;
  let stopped = false;
  const watchMemory = (async () => {
    while (!stopped) {
      rssPeak = Math.max(rssPeak, rssMb(pid));
      await pause(500);
    }
  })();

  console.log(
    `service-load: ${READERS} readers + ${WRITERS} writers for ${SECONDS} s, ${FLOODERS} one-letter searches at once from one session, ` +
      `${args['no-wipe'] ? '' : "then one account's full wipe, "}against ${program.url}; callers at ${args['same-priority'] ? 'the service\'s priority' : `nice ${LOAD_PRIORITY}`} (load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')})`,
  );
  const main = phase('main', () => SECONDS);
  const phases = new Map<string, Phase>([['main', main]]);
  const lightOf = (sample: LightSample) => {
    const into = phases.get(sample.phase)?.light;
    if (!into) return;
    if (typeof sample.outcome === 'string') {
      into.failures += 1;
      into.failureKinds.set(sample.outcome, (into.failureKinds.get(sample.outcome) ?? 0) + 1);
      return;
    }
    into.latencies.push(sample.ms);
    if (sample.outcome < 300) into.ok += 1;
    else into.statuses.set(sample.outcome, (into.statuses.get(sample.outcome) ?? 0) + 1);
  };
  const prober = new LightProber(`${program.url}/account/overview`, proberSession, LIGHT_EVERY_MS, lightOf);
  prober.phase('main');
  // After the prober's thread started, so it keeps the normal priority: on Linux a thread's priority is its own.
  if (!args['same-priority']) setPriority(LOAD_PRIORITY);
  const mainEnd = performance.now() + SECONDS * 1000;
  let wipeStarted = 0;
  let wipeEnded = 0;
  const wiping = phase('wipe', () => (wipeEnded - wipeStarted) / 1000);
  phases.set('wipe', wiping);
  let current = main;
  let loadEnd = Number.POSITIVE_INFINITY;
  const loading = load(() => current, () => performance.now() < loadEnd);
  // A caller that never waits: one-letter log searches, as many at once as it likes, from one session.
  const flooders = Array.from({ length: FLOODERS }, async () => {
    while (performance.now() < mainEnd) await record(main.flood, () => call('GET', `/account/logs?q=${pick([...LETTERS])}&limit=50`, floodSession));
  });
  await pause(SECONDS * 1000);
  await Promise.all(flooders);

  let preview: { status: number; json: unknown; retryAfterS: number } = { status: 200, json: null, retryAfterS: 0 };
  let wiped: { status: number; json: unknown } = { status: 200, json: null };
  let previewMs = 0;
  if (!args['no-wipe']) {
    current = wiping;
    prober.phase('wipe');
    wipeStarted = performance.now();
    const wipeBody = { what: WIPE_KINDS, serverIds: null, keepSeason: true, seasonName: 'Load' };
    // The preview is a heavy read too: it waits its turn as the app's user would.
    preview = await call('POST', '/account/wipe/preview', proberSession, wipeBody);
    while (preview.status === 429) {
      await pause(preview.retryAfterS * 1000);
      preview = await call('POST', '/account/wipe/preview', proberSession, wipeBody);
  }
  previewMs = performance.now() - wipeStarted;
  wiped = await call('POST', '/account/wipe', proberSession, { ...wipeBody, confirm: 'WIPE' });
  wipeEnded = performance.now();
  await pause(1000);
  }
  loadEnd = 0;
  await prober.stop();
  await Promise.all(loading);
  stopped = true;
  await watchMemory;
  const rssAfter = rssMb(pid);

  const describe = (name: string, f: Figures, seconds: number) => {
    const statuses = [...f.statuses].map(([status, count]) => `${status}: ${count}`).join(', ') || 'none';
    const failed = [...f.failureKinds].map(([kind, count]) => `${kind}: ${count}`).join(', ') || 'none';
    console.log(
      `  ${name.padEnd(6)} ${f.ok} ok (${(f.ok / seconds).toFixed(1)}/s); p50 ${percentile(f.latencies, 50).toFixed(1)} ms, ` +
        `p99 ${percentile(f.latencies, 99).toFixed(1)} ms, worst ${f.latencies.reduce((worst, ms) => Math.max(worst, ms), 0).toFixed(1)} ms; ` +
        `other answers ${statuses}; connection failures ${failed}`,
    );
  };
  const ran = args['no-wipe'] ? [main] : [main, wiping];
  for (const { name, seconds, light, reads, writes, flood } of ran) {
    console.log(`${name} phase (${seconds().toFixed(1)} s):`);
    describe('light', light, seconds());
    describe('reads', reads, seconds());
    describe('writes', writes, seconds());
    if (flood.latencies.length + flood.failures > 0) describe('flood', flood, seconds());
  }
  const counted = (json: unknown) => {
    const counts = (json as { counts?: unknown } | null)?.counts ?? json;
    return Object.values(typeof counts === 'object' && counts !== null ? counts : {}).reduce((sum: number, n) => sum + (typeof n === 'number' ? n : 0), 0);
  };
  if (!args['no-wipe']) console.log(
    `  wipe: preview ${preview.status} in ${previewMs.toFixed(0)} ms (${counted(preview.json)} records), ` +
      `wipe ${wiped.status} in ${(wipeEnded - wipeStarted - previewMs).toFixed(0)} ms (${counted(wiped.json)} records)`,
  );
  console.log(`  requests sent again after a reset on an idle kept-alive socket: ${idleRetries}`);
  console.log(`  memory (service RSS): ${rssBefore.toFixed(0)} MB before, ${rssPeak.toFixed(0)} MB peak, ${rssAfter.toFixed(0)} MB after`);

  const all = ran.flatMap((p) => [p.light, p.reads, p.writes, p.flood]);
  const lightP99 = Math.max(...ran.map((p) => percentile(p.light.latencies, 99)));
  const failures = all.reduce((sum, f) => sum + f.failures, 0);
  const refusals = [...new Set(all.flatMap((f) => [...f.statuses.keys()]))].filter((status) => status !== 429);
  if (preview.status !== 200) refusals.push(preview.status);
  if (wiped.status !== 200) refusals.push(wiped.status);
  const met = lightP99 <= LIGHT_P99_GOAL_MS && failures === 0 && refusals.length === 0;
  console.log(
    `goal: light p99 at most ${LIGHT_P99_GOAL_MS} ms in both phases (${lightP99.toFixed(1)}), no connection failure (${failures}), ` +
      `no answer but 429 among failures (${refusals.length === 0 ? 'none' : refusals.join(', ')}): ${met ? 'met' : 'not met'}`,
  );
  // Why a 500 was answered: the service writes each such failure to its error output.
  const errors = program.output().split('\n').filter((line) => line.startsWith('dev-service:') && line.includes(' failed:'));
  for (const line of errors.slice(0, 5)) console.log(`  service error: ${line}`);
  if (errors.length > 5) console.log(`  ... and ${errors.length - 5} more`);
} finally {
  agent.destroy();
  program.child.kill('SIGTERM');
  await program.ended;
  if (profileDir !== null) printHottest(profileDir);
  rmSync(dir, { recursive: true, force: true });
}
