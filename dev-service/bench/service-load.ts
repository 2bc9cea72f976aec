// Load on the local service: many readers of the heavy screens (log searches, player searches, ledger pages) and
// writers of points at once, while one light request (the overview) is timed on its own. The service runs as a
// separate process with the demo history in a database file, so the load generator never shares its event loop.
//
//   npm run bench:service-load                 200 readers + 50 writers for 60 s
//   npm run bench:service-load -- --seconds 20 --readers 50 --writers 10
//
// Prints the light request's p50/p99, the heavy reads' and writes' throughput and p99, every answer that was not
// a success by status, connection failures, and the service's memory before and after.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { Agent, request } from 'node:http';
import { startProgram } from '../test/service-program.ts';

const { values: args } = parseArgs({
  options: {
    seconds: { type: 'string', default: '60' },
    readers: { type: 'string', default: '200' },
    writers: { type: 'string', default: '50' },
  },
});
const SECONDS = Number(args.seconds);
const READERS = Number(args.readers);
const WRITERS = Number(args.writers);
const LIGHT_EVERY_MS = 50;
const LIGHT_P99_GOAL_MS = 50;
// Sessions the readers and writers share, as many people of one account would hold.
const SESSIONS = 20;

const SEARCH_WORDS = ['a', 'e', 'ab', 'kit', 'rex', 'crash', 'island', 'point', 'ban', 'give', 'drop', 'zzz'];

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

const pick = <T,>(list: readonly T[]): T => list[Math.floor(Math.random() * list.length)] as T;

const dir = mkdtempSync(path.join(tmpdir(), 'quillon-load-'));
const program = await startProgram(process.execPath, [
  '--import', 'tsx', 'dev-service/src/main.ts',
  '--port', '0', '--test-mode', '--demo-history', '--database', path.join(dir, 'load.db'),
]);
// One pool of sockets for everyone, as many as there are callers: each caller is its own browser.
const agent = new Agent({ keepAlive: true, maxSockets: READERS + WRITERS + 8 });

try {
  const pid = program.child.pid as number;
  const token = /^\s+anna\s+(\S+)\s/m.exec(program.output())?.[1];
  if (!token) throw new Error(`no demo sign-in for anna in:\n${program.output()}`);

  const call = (method: string, route: string, session: string | null, body?: unknown): Promise<{ status: number; json: unknown }> =>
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
          resolve({ status: res.statusCode ?? 0, json });
        });
      });
      req.on('error', reject);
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

  const reads = figures();
  const writes = figures();
  const light = figures();
  const record = async (into: Figures, run: () => Promise<{ status: number }>): Promise<void> => {
    const started = performance.now();
    try {
      const { status } = await run();
      into.latencies.push(performance.now() - started);
      if (status < 300) into.ok += 1;
      else into.statuses.set(status, (into.statuses.get(status) ?? 0) + 1);
    } catch (error) {
      into.failures += 1;
      const cause = (error as NodeJS.ErrnoException).code ?? (error as Error).message;
      into.failureKinds.set(cause, (into.failureKinds.get(cause) ?? 0) + 1);
    }
  };

  const rssBefore = rssMb(pid);
  const endAt = performance.now() + SECONDS * 1000;
  const running = (): boolean => performance.now() < endAt;
  const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
  let rssPeak = rssBefore;
  const watchMemory = (async () => {
    while (running()) {
      rssPeak = Math.max(rssPeak, rssMb(pid));
      await pause(500);
    }
  })();

  const reader = async (i: number) => {
    const session = sessions[i % SESSIONS] as string;
    while (running()) await record(reads, () => call('GET', heavyRoutes(), session));
  };
  const writer = async (i: number) => {
    const session = sessions[i % SESSIONS] as string;
    while (running()) {
      await record(writes, () => call('POST', '/account/economy/adjust', session, { xuid: pick(xuids), mode: 'give', amount: 1, note: 'load' }));
    }
  };
  const prober = async () => {
    const session = sessions[0] as string;
    while (running()) {
      await record(light, () => call('GET', '/account/overview', session));
      await pause(LIGHT_EVERY_MS);
    }
  };

  console.log(`service-load: ${READERS} readers + ${WRITERS} writers for ${SECONDS} s against ${program.url} (load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')})`);
  await Promise.all([
    ...Array.from({ length: READERS }, (_, i) => reader(i)),
    ...Array.from({ length: WRITERS }, (_, i) => writer(i)),
    prober(),
    watchMemory,
  ]);
  const rssAfter = rssMb(pid);

  const describe = (name: string, f: Figures) => {
    const statuses = [...f.statuses].map(([status, count]) => `${status}: ${count}`).join(', ') || 'none';
    const failed = [...f.failureKinds].map(([kind, count]) => `${kind}: ${count}`).join(', ') || 'none';
    console.log(
      `  ${name.padEnd(6)} ${f.ok} ok (${(f.ok / SECONDS).toFixed(1)}/s); p50 ${percentile(f.latencies, 50).toFixed(1)} ms, ` +
        `p99 ${percentile(f.latencies, 99).toFixed(1)} ms, worst ${Math.max(0, ...f.latencies).toFixed(1)} ms; ` +
        `other answers ${statuses}; connection failures ${failed}`,
    );
  };
  describe('light', light);
  describe('reads', reads);
  describe('writes', writes);
  console.log(`  memory (service RSS): ${rssBefore.toFixed(0)} MB before, ${rssPeak.toFixed(0)} MB peak, ${rssAfter.toFixed(0)} MB after`);

  const lightP99 = percentile(light.latencies, 99);
  const failures = light.failures + reads.failures + writes.failures;
  const refusals = [light, reads, writes].flatMap((f) => [...f.statuses.keys()]).filter((status) => status !== 429);
  const met = lightP99 <= LIGHT_P99_GOAL_MS && failures === 0 && refusals.length === 0;
  console.log(
    `goal: light p99 at most ${LIGHT_P99_GOAL_MS} ms (${lightP99.toFixed(1)}), no connection failure (${failures}), ` +
      `no answer but 429 among failures (${refusals.length === 0 ? 'none' : refusals.join(', ')}): ${met ? 'met' : 'not met'}`,
  );
} finally {
  agent.destroy();
  program.child.kill('SIGTERM');
  await program.ended;
  rmSync(dir, { recursive: true, force: true });
}
