import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, mock, test } from 'node:test';
import WebSocket from 'ws';
import type { AccountAuth } from '../src/auth/guard.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { HttpError } from '../src/http/errors.ts';
import { HeavyReads, UNAVAILABLE_TEXT } from '../src/http/heavy-reads.ts';
import { REFUSAL_DELAY_MS } from '../src/http/limits.ts';
import { CHANGE_CAPS, CHANGE_LIMIT_TEXTS, HEAVY_READ_CAPS, LIMIT_TEXTS, LIVE_SOCKET_CAPS } from '../src/http/limits.ts';
import { Store } from '../src/store.ts';
import { runReadJob, SHORT_SEARCH_BUDGET, type LogView, type ReadStores } from '../src/store/read-jobs.ts';
import { ReadPool, ReadUnavailableError } from '../src/store/read-pool.ts';
import { TestService } from './harness.ts';
import { restartsOfLog } from './wal-file.ts';

const caller = (session: string, account: string) => ({ session: { id: session }, account: { id: account } }) as unknown as AccountAuth;

/** A pool whose reads end only when the test says so. */
function heldPool() {
  const held: { resolve: (value: unknown) => void; reject: (error: Error) => void }[] = [];
  const pool = { run: () => new Promise((resolve, reject) => held.push({ resolve, reject })) } as unknown as ReadPool;
  return { pool, held };
}

describe('limits on heavy reads', () => {
  test("a session, and an account, hold only so many at once; the next is refused with 429 and Retry-After after a pause, and a session's first is let in", async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const { pool, held } = heldPool();
    const reads = new HeavyReads(pool);
    const running: Promise<unknown>[] = [];
    const start = (session: string, account: string) => running.push(reads.run(caller(session, account), 'wipePreview', { accountId: account, what: [], serverIds: null }));
    for (let i = 0; i < HEAVY_READ_CAPS.perSession; i += 1) start('s1', 'a1');
    const cases: [string, string, string, string | null][] = [
      ['one more of the same session', 's1', 'a1', LIMIT_TEXTS.sessionBusy],
      ['another session of the account', 's2', 'a1', null],
      ['another account', 's9', 'a2', null],
    ];
    for (const [name, session, account, refused] of cases) {
      const answer = reads.run(caller(session, account), 'wipePreview', { accountId: account, what: [], serverIds: null });
      if (refused === null) {
        running.push(answer);
        continue;
      }
      let settled = false;
      answer.catch(() => (settled = true));
      await Promise.resolve();
      assert.equal(settled, false, `${name}: the refusal waits`);
      t.mock.timers.tick(REFUSAL_DELAY_MS);
      await assert.rejects(answer, (error: unknown) => error instanceof HttpError && error.status === 429 && error.message === refused && error.headers['retry-after'] === '1', name);
    }
    // The account's cap counts every session of it; a session holding none still gets its first one.
    start('s2', 'a1');
    for (let session = 3; running.length < HEAVY_READ_CAPS.perAccount + 1; session += 1) start(`s${session}`, 'a1');
    const overAccount = reads.run(caller('s2', 'a1'), 'wipePreview', { accountId: 'a1', what: [], serverIds: null });
    t.mock.timers.tick(REFUSAL_DELAY_MS);
    await assert.rejects(overAccount, (error: unknown) => error instanceof HttpError && error.status === 429 && error.message === LIMIT_TEXTS.accountBusy);
    start('s100', 'a1');
    // A read that ends, well or not, gives its place back.
    held[0]?.resolve('done');
    held[1]?.reject(new Error('failed'));
    // (and one more, for the place the first read of s100 took over the account's cap)
    held[2]?.resolve('done');
    await Promise.allSettled(running.slice(0, 3));
    start('s1', 'a1');
    start('s1', 'a1');
    assert.equal(held.length, running.length);
  });

  test('a read whose worker ended fails with 503 and a text for users', async () => {
    const pool = { run: () => Promise.reject(new ReadUnavailableError('the read worker ended')) } as unknown as ReadPool;
    await assert.rejects(new HeavyReads(pool).run(caller('s1', 'a1'), 'wipePreview', { accountId: 'a1', what: [], serverIds: null }), (error: unknown) =>
      error instanceof HttpError && error.status === 503 && error.message === UNAVAILABLE_TEXT);
  });
});

describe('limits on live-feed sockets', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  before(async () => {
    ({ service, tokens } = await TestService.startSignedIn(['anna', 'operator']));
  });
  after(() => service.close());

  const open = (token: string) =>
    new Promise<{ status: number; retryAfter: string | undefined; socket: WebSocket | null }>((resolve) => {
      const socket = new WebSocket(`${service.url.replace('http', 'ws')}/ws/app`, ['quillon', `session.${token}`]);
      socket.once('open', () => resolve({ status: 101, retryAfter: undefined, socket }));
      socket.once('unexpected-response', (_req, res) => resolve({ status: res.statusCode ?? 0, retryAfter: res.headers['retry-after'], socket: null }));
    });

  test('one session holds at most its cap; the next is refused with 429 and Retry-After, another session is let in, and a closed one frees its place', async () => {
    const opened: Awaited<ReturnType<typeof open>>[] = [];
    for (let i = 0; i < LIVE_SOCKET_CAPS.perSession; i += 1) opened.push(await open(tokens.anna as string));
    assert.deepEqual(opened.map((socket) => socket.status), Array(LIVE_SOCKET_CAPS.perSession).fill(101));
    const refused = await open(tokens.anna as string);
    assert.equal(refused.status, 429);
    assert.equal(refused.retryAfter, '15');
    const other = await open(await service.signIn('anna'));
    assert.equal(other.status, 101);
    const operator = await open(tokens.operator as string);
    assert.equal(operator.status, 101);
    const closed = new Promise((resolve) => opened[0]?.socket?.once('close', resolve));
    opened[0]?.socket?.close();
    await closed;
    // The service sees the close a moment later.
    let again = await open(tokens.anna as string);
    for (let tries = 0; again.status === 429 && tries < 50; tries += 1) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      again = await open(tokens.anna as string);
    }
    assert.equal(again.status, 101);
    for (const socket of [...opened, other, operator, again]) socket.socket?.terminate();
  });
});

describe('limits on changes', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.close());

  test("a session, and an account, have only so many changes under way; the next is refused with 429 and Retry-After, a session's first is let in, reads pass, and an answered change frees its place", async () => {
    const [first, second, third] = [await service.signIn('anna'), await service.signIn('anna'), await service.signIn('anna')];
    const change = (token: string, i: number) =>
      service.slowCall('PATCH', `/account/bots/${DEMO.bots.running}`, { token, body: { autoJoin: i % 2 === 0 } });
    const underWay: { finish: () => Promise<{ status: number }> }[] = [];
    for (let i = 0; i < CHANGE_CAPS.perSession; i += 1) underWay.push(await change(first, i));
    const cases: [string, string, string | null][] = [
      ['one more of the same session', first, CHANGE_LIMIT_TEXTS.session],
      ['another session of the account', second, null],
    ];
    for (const [name, token, refused] of cases) {
      if (refused === null) {
        underWay.push(await change(token, 0));
        continue;
      }
      const answer = await service.call('PATCH', `/account/bots/${DEMO.bots.running}`, { token, body: { autoJoin: true } });
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error, answer.headers.get('retry-after')], [429, refused, '1'], name);
    }
    // The account's cap counts every session of it; a session with none under way still gets its first one in.
    while (underWay.length < CHANGE_CAPS.perAccount) underWay.push(await change(second, underWay.length));
    underWay.push(await change(third, 0));
    const overAccount = await service.call('PATCH', `/account/bots/${DEMO.bots.running}`, { token: third, body: { autoJoin: true } });
    assert.deepEqual([overAccount.status, (overAccount.json as { error?: string }).error], [429, CHANGE_LIMIT_TEXTS.account]);
    assert.equal((await service.call('GET', '/account/overview', { token: third })).status, 200, 'reads are not changes');
    const answers = await Promise.all(underWay.map((each) => each.finish()));
    assert.deepEqual(new Set(answers.map((answer) => answer.status)), new Set([200]));
    assert.equal((await service.call('PATCH', `/account/bots/${DEMO.bots.running}`, { token: third, body: { autoJoin: true } })).status, 200);
  });
});

describe('read pool', () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'quillon-reads-'));
  const file = path.join(dir, 'reads.db');
  let store: Store;
  const account = DEMO.accounts.main;

  before(() => {
    store = new Store(file);
    const at = Date.parse('2026-03-14T12:00:00Z');
    // More entries than a short search looks at in one page, only some of them holding "zq".
    store.logs.addMany(
      Array.from({ length: SHORT_SEARCH_BUDGET + 600 }, (_, i) => ({
        accountId: account,
        type: i % 3 === 0 ? ('moderation' as const) : ('points' as const),
        at: at + i,
        serverId: i % 2 === 0 ? 'srv_a' : 'srv_b',
        player: `x:${i % 40}`,
        data: { detail: i % 997 === 0 ? `zq ${i}` : `entry ${i}`, word: 'rex' },
      })),
    );
    for (let i = 0; i < 60; i += 1) {
      store.players.save(account, { key: `x:${i}`, xuid: String(i), gamertag: `Player${i}`, name: null, tribe: null, online: i % 5 === 0, firstSeen: at, lastSeen: at + i, tribes: [], servers: [{ serverId: 'srv_a', online: i % 5 === 0, implant: String(i), name: `P${i}`, tribe: '', lastSeen: at + i }] });
      store.wallets.addEntry({ accountId: account, xuid: String(i), gamertag: `Player${i}`, at: at + i, kind: 'admin', amount: i + 1 });
    }
  });
  after(() => {
    store.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('workers answer the same as the request thread', async () => {
    // The pool's own stores refuse, so every answer below comes from a worker.
    const refusing = new Proxy({}, { get: () => { throw new Error('read on the request thread'); } }) as ReadStores;
    const pool = new ReadPool(refusing, { file, workers: 2, logsGeneration: () => store.logs.generation });
    try {
      await pool.ready();
      const all = ['moderation', 'points'] as const;
      const filter = { accountId: account, types: [...all], scope: null };
      const first = runReadJob(store, 'logView', [filter, 50, null, all]);
      const cases = [
        ['logView', filter, 50, null, all],
        ['logView', { ...filter, q: 'rex' }, 20, null, all],
        ['logView', { ...filter, q: 'zq', scope: ['srv_a'] }, 50, null, all],
        ['logView', { ...filter, q: 'zq' }, 3, null, all],
        ['logView', filter, 50, { at: first.rows[49]?.at, seq: first.rows[49]?.seq }, all],
        ['playerPage', { accountId: account, scope: null, q: 'player1', status: 'all', serverId: null, page: 0, pageSize: 50 }],
        ['playerDetail', account, 'x:7', ['srv_a'], 20],
        ['playerDetail', account, 'x:7', ['srv_b'], 20],
        ['ledgerPage', account, null, 1, 25],
        ['wipePreview', { accountId: account, what: ['moderation', 'players', 'balances'], serverIds: ['srv_a'] }],
      ] as const;
      for (const [name, ...args] of cases) {
        const inline = runReadJob(store, name, args as never);
        const viaWorker = await (pool.run as (lane: string, job: string, ...rest: readonly unknown[]) => Promise<unknown>)(account, name, ...args);
        assert.deepEqual(viaWorker, inline, `${name} ${JSON.stringify(args)}`);
      }
    } finally {
      await pool.close();
    }
  });

  test('a short search looks at a bounded number of entries and goes on with next', () => {
    const all = ['moderation', 'points'] as const;
    const filter = { accountId: account, types: [...all], scope: null, q: 'zq' };
    const found: number[] = [];
    let cursor: { at: number; seq: number } | null = null;
    let pages = 0;
    do {
      const page: LogView = runReadJob(store, 'logView', [filter, 50, cursor, all]);
      found.push(...page.rows.map((row) => row.seq));
      const [at, seq] = (page.next ?? '').split('.').map(Number);
      cursor = page.next === null ? null : { at: at as number, seq: seq as number };
      pages += 1;
    } while (cursor !== null && pages < 10);
    // Six matches, spread over more entries than one page looks at: two pages, no match lost or shown twice.
    const expected = Array.from({ length: SHORT_SEARCH_BUDGET + 600 }, (_, i) => i).filter((i) => i % 997 === 0);
    assert.equal(pages, 2);
    assert.equal(found.length, expected.length);
    assert.equal(new Set(found).size, found.length);
    assert.deepEqual(runReadJob(store, 'logView', [filter, 50, null, all]).counts, { moderation: 2, points: 4 });
  });

  test('a worker that crashes or runs past its time fails that read only, and the pool goes on with a new one', async () => {
    const pool = new ReadPool(store, { file, workers: 1, logsGeneration: () => 0, deadlineMs: 1_000, script: new URL('./read-pool-crash-worker.ts', import.meta.url) });
    try {
      await pool.ready();
      const preview = (accountId: string) => pool.run(accountId, 'wipePreview', { accountId, what: ['moderation'], serverIds: null });
      await assert.rejects(preview('crash'), ReadUnavailableError);
      await pool.ready();
      assert.deepEqual(await preview(account), { moderation: Math.ceil((SHORT_SEARCH_BUDGET + 600) / 3) });
      mock.timers.enable({ apis: ['setTimeout'] });
      try {
        const hanging = preview('hang');
        await new Promise((resolve) => setImmediate(resolve));
        mock.timers.tick(1_000);
        await assert.rejects(hanging, ReadUnavailableError);
      } finally {
        mock.timers.reset();
      }
      await pool.ready();
      assert.deepEqual(await preview(account), { moderation: Math.ceil((SHORT_SEARCH_BUDGET + 600) / 3) });
    } finally {
      await pool.close();
    }
  });
});

describe('the write-ahead log under reads and writes that never stop', () => {
  test('is emptied once past its size, the reads held back meanwhile, and nothing fails', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'quillon-wal-'));
    const file = path.join(dir, 'wal.db');
    const service = await TestService.start({ database: file, readWorkers: 2, walResetBytes: 256 * 1024, report: () => undefined });
    try {
      const anna = await service.signIn('anna');
      const sizes: number[] = [];
      const restarts: number[] = [];
      const statuses = new Set<number>();
      let running = true;
      const reader = async () => {
        while (running) statuses.add((await service.call('GET', '/account/logs?q=load&limit=50', { token: anna })).status);
      };
      const writer = async (i: number) => {
        for (let n = 0; running; n += 1) {
          statuses.add((await service.call('PATCH', `/account/bots/${DEMO.bots.running}`, { token: anna, body: { autoJoin: (n + i) % 2 === 0 } })).status);
        }
      };
      const watcher = async () => {
        while (running) {
          sizes.push(statSync(`${file}-wal`, { throwIfNoEntry: false })?.size ?? 0);
          restarts.push(restartsOfLog(`${file}-wal`));
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      };
      const load = [reader(), reader(), reader(), writer(0), writer(1), watcher()];
      await new Promise((resolve) => setTimeout(resolve, 4_000));
      running = false;
      await Promise.all(load);
      const peak = Math.max(...sizes);
      assert.ok(peak > 256 * 1024, `the log grew past its size (${peak})`);
      // Emptied, it starts again at the front of its file.
      assert.ok((restarts.at(-1) as number) > (restarts[0] as number), `the log was emptied while reads went on (${restarts.join(', ')})`);
      assert.deepEqual([...statuses].sort(), [200], 'every read and write answered');
    } finally {
      await service.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
