import assert from 'node:assert/strict';
import { access, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, beforeEach, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { tokenKey } from '../src/auth/tokens.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import type { ServiceOptions } from '../src/service.ts';
import { migratedName } from '../src/state/import-state.ts';
import { StoreUnusableError } from '../src/store/database.ts';
import { LogStore, type LogEntryInput } from '../src/store/logs.ts';
import { MIGRATIONS } from '../src/store/migrations.ts';
import { Store } from '../src/store.ts';
import { TestService } from './harness.ts';

const HOUR = 60 * 60 * 1000;

const workDirs: string[] = [];
let database: string;
let reported: string[];

beforeEach(async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'dev-service-store-'));
  workDirs.push(dir);
  database = path.join(dir, 'store.db');
  reported = [];
});
after(async () => {
  for (const dir of workDirs) await rm(dir, { recursive: true, force: true });
});

function start(options: ServiceOptions = {}): Promise<TestService> {
  return TestService.start({ database, report: (line) => reported.push(line), ...options });
}

/** Runs `before` on one service, stops it, and runs `after` on a new one started on the same database. */
async function acrossRestart<T>(
  before: (service: TestService) => Promise<T>,
  after: (service: TestService, carried: T) => Promise<void>,
): Promise<void> {
  const first = await start();
  let carried: T;
  try {
    carried = await before(first);
  } finally {
    await first.close();
  }
  const second = await start();
  try {
    assert.equal(second.service.seeded, false, 'the demo data goes into an empty database only');
    await after(second, carried);
  } finally {
    await second.close();
  }
}

async function statusWith(service: TestService, token: string): Promise<{ status: number; error: unknown }> {
  const answer = await service.call('GET', '/account/overview', { token });
  return { status: answer.status, error: (answer.json as { error?: unknown } | undefined)?.error };
}

interface Overview {
  bots: { id: string; autoJoin: boolean; serverId: string | null; state: string }[];
  activity: { botId: string; kind: string; detail: string; by: string }[];
}

async function overview(service: TestService, token: string): Promise<Overview> {
  return (await service.call('GET', '/account/overview', { token })).json as Overview;
}

describe('the database', () => {
  test('a new one gets every layout step and the demo data; the layout version is recorded', async () => {
    const service = await start();
    try {
      assert.equal(service.service.seeded, true);
      assert.equal(service.service.database, database);
    } finally {
      await service.close();
    }
    const db = new Database(database, { readonly: true });
    try {
      assert.equal(db.pragma('user_version', { simple: true }), MIGRATIONS.length);
      assert.equal(db.pragma('journal_mode', { simple: true }), 'wal');
      assert.equal((db.prepare('SELECT count(*) AS n FROM bots').get() as { n: number }).n, 16);
    } finally {
      db.close();
    }
  });

  test('what users save, bots, activity, sign-ins and sessions survive a restart; ended sessions stay ended', async () => {
    await acrossRestart(
      async (service) => {
        const anna = await service.signIn('anna', { deviceId: 'desk-1' });
        const revoked = await service.signIn('ben');
        await service.control('/sessions/revoke', { session: revoked });
        const signedOut = await service.signIn('operator');
        assert.equal((await service.call('POST', '/auth/logout', { token: signedOut })).status, 204);
        const refreshed = ((await service.call('POST', '/auth/refresh', { token: await service.signIn('anna') })).json as { session: string }).session;
        const patched = await service.call('PATCH', `/account/bots/${DEMO.bots.stopped}`, {
          token: anna,
          body: { serverId: DEMO.servers.lostIsland },
        });
        assert.equal(patched.status, 200);
        await service.call('PATCH', `/account/bots/${DEMO.bots.running}`, { token: anna, body: { autoJoin: false } });
        await service.call('POST', '/auth/session', { body: { username: 'anna', token: 'fwu_wrong' } });
        return { anna, revoked, signedOut, refreshed };
      },
      async (service, tokens) => {
        assert.equal(service.service.restoredSessions, 2);
        assert.deepEqual(await statusWith(service, tokens.anna), { status: 200, error: undefined });
        assert.deepEqual(await statusWith(service, tokens.refreshed), { status: 200, error: undefined });
        assert.deepEqual(await statusWith(service, tokens.revoked), { status: 401, error: 'revoked' });
        assert.deepEqual(await statusWith(service, tokens.signedOut), { status: 401, error: 'revoked' });

        const seen = await overview(service, tokens.anna);
        const bot = (id: string) => seen.bots.find((entry) => entry.id === id);
        assert.equal(bot(DEMO.bots.stopped)?.serverId, DEMO.servers.lostIsland);
        assert.equal(bot(DEMO.bots.running)?.autoJoin, false);
        assert.deepEqual(
          seen.activity.filter((event) => event.by === 'anna').slice(0, 2).map((event) => `${event.kind} ${event.detail}`),
          ['control auto-join off', 'assigned was put on Lost Island PvP'],
        );
        const signIns = ((await service.call('GET', '/__test/sign-ins')).json as { signIns: { ok: boolean; deviceId: string | null; reason: string | null }[] }).signIns;
        assert.equal(signIns.length, 5);
        assert.equal(signIns[0]?.reason, 'wrong token');

        // New records get ids of their own: a session taking a kept session's id would take over its tokens.
        const again = await service.call('POST', '/auth/session', { body: { username: 'anna', token: service.tokenOf('anna'), deviceId: 'desk-1' } });
        assert.equal(again.status, 200);
        const newest = ((await service.call('GET', '/__test/sign-ins')).json as { signIns: { newDevice: boolean }[] }).signIns[0];
        assert.equal(newest?.newDevice, false, 'known devices are kept');
        assert.deepEqual(await statusWith(service, tokens.anna), { status: 200, error: undefined });
      },
    );
  });

  test('changes made through the control surface stay after the restart', async () => {
    const cases: { name: string; act: (service: TestService) => Promise<unknown>; want: { status: number; error: unknown } }[] = [
      { name: 'account off', act: (s) => s.control(`/accounts/${DEMO.accounts.main}`, { disabled: true }), want: { status: 403, error: 'account disabled' } },
      { name: 'plan ended', act: (s) => s.control(`/accounts/${DEMO.accounts.main}`, { planEnded: true }), want: { status: 403, error: 'plan expired' } },
      { name: 'user off', act: (s) => s.control('/users/anna', { disabled: true }), want: { status: 403, error: 'user disabled' } },
      { name: 'all sessions of the user revoked', act: (s) => s.control('/sessions/revoke', { username: 'anna' }), want: { status: 401, error: 'revoked' } },
      { name: 'time moved past the 12 hours', act: (s) => s.control('/clock', { advanceMs: 12 * HOUR }), want: { status: 401, error: 'expired' } },
      { name: 'reset', act: (s) => s.control('/reset'), want: { status: 401, error: 'not signed in' } },
    ];
    for (const { name, act, want } of cases) {
      await rm(database, { force: true });
      await rm(`${database}-wal`, { force: true });
      await rm(`${database}-shm`, { force: true });
      await acrossRestart(
        async (service) => {
          const token = await service.signIn('anna');
          await act(service);
          return token;
        },
        async (service, token) => assert.deepEqual(await statusWith(service, token), want, name),
      );
    }
  });

  test('a record that cannot be read is reported and skipped; the rest is used', async () => {
    const first = await start();
    const token = await first.signIn('anna');
    const ben = await first.signIn('ben');
    await first.close();
    const db = new Database(database);
    db.prepare("UPDATE bots SET live = '{not json' WHERE id = ?").run(DEMO.bots.idle);
    db.prepare("UPDATE sessions SET revoked = 7 WHERE user_id = 'usr_ben002'").run();
    db.close();

    const second = await start();
    try {
      assert.equal(reported.length, 2, JSON.stringify(reported));
      assert.match(reported[0] ?? '', new RegExp(`skipped the bots record ${DEMO.bots.idle} .*live is not valid JSON`));
      assert.match(reported[1] ?? '', /skipped the sessions record ses_\w+ .*revoked is not valid/);
      const bots = (await overview(second, token)).bots;
      assert.equal(bots.length, 12, 'one bot skipped, the others there');
      assert.equal(await statusWith(second, token).then((s) => s.status), 200, 'the other sessions are still there');
      assert.equal(await statusWith(second, ben).then((s) => s.status), 401);
    } finally {
      await second.close();
    }
  });

  test('a damaged, foreign or newer database stops the start in one line and is left as it is', async () => {
    const cases: { name: string; make: () => Promise<void>; says: RegExp }[] = [
      { name: 'not a database', make: () => writeFile(database, 'this is not SQLite, just some text '.repeat(200)), says: /not a database|file is not a database/i },
      {
        name: 'damaged pages',
        make: async () => {
          await (await start()).close();
          const content = await readFile(database);
          // Garbage over the pages after the first: the header still says SQLite, the tables do not add up.
          content.fill(0xa5, 4096, content.length);
          await writeFile(database, content);
        },
        says: /damage|malformed/i,
      },
      {
        name: 'written by a newer layout',
        make: async () => {
          const db = new Database(database);
          db.pragma(`user_version = ${MIGRATIONS.length + 1}`);
          db.close();
        },
        says: /newer version of the service/,
      },
    ];
    for (const { name, make, says } of cases) {
      await rm(database, { force: true });
      await make();
      const before = await readFile(database);
      await assert.rejects(start(), (error: unknown) => {
        assert.ok(error instanceof StoreUnusableError, name);
        assert.ok(!error.message.includes('\n'), `${name}: one line`);
        assert.match(error.message, says, name);
        assert.match(error.message, /--reset-store/, name);
        return true;
      });
      assert.deepEqual(await readFile(database), before, `${name}: the file is untouched`);

      const reset = await start({ resetStore: true });
      try {
        assert.equal(reset.service.seeded, true, name);
        await reset.signIn('anna');
      } finally {
        await reset.close();
      }
      const asides = (await readdir(path.dirname(database))).filter((file) => file.startsWith('store.db.set-aside-'));
      assert.ok(asides.length >= 1, `${name}: set aside, not deleted`);
      const kept = await Promise.all(asides.map((file) => readFile(path.join(path.dirname(database), file))));
      assert.ok(kept.some((content) => content.equals(before)), `${name}: the damaged file is kept whole`);
      for (const file of asides) await rm(path.join(path.dirname(database), file));
    }
  });
});

describe('the earlier JSON state file', () => {
  function stateWith(sessions: unknown[]): string {
    return JSON.stringify({
      version: 1,
      clockOffsetMs: 0,
      users: [{ id: 'usr_carl03', disabled: false }, { id: 'usr_gone99', disabled: true }],
      accounts: [{ id: DEMO.accounts.planEnded, disabled: false, planEndsAt: Date.now() + 30 * 24 * HOUR }],
      sessions,
    });
  }

  test('is taken over once: sessions (trimmed to their limits), users and accounts; a bad session is skipped', async () => {
    const stateFile = path.join(path.dirname(database), 'state.json');
    const now = Date.now();
    const current = 'fws_current-token-of-anna';
    const retired = Array.from({ length: 1001 }, (_, i) => ({ hash: tokenKey(`fws_old-${i}`), retiredAt: now - 1000 + i }));
    await writeFile(stateFile, stateWith([
      { id: 'ses_0000zz', userId: 'usr_anna01', createdAt: now - HOUR, expiresAt: now + HOUR, revoked: false,
        tokens: [...retired, { hash: tokenKey(current), retiredAt: null }] },
      { id: 'ses_00010a', userId: 'usr_ben002', createdAt: now, expiresAt: 'soon', revoked: false, tokens: [] },
    ]));
    const first = await start({ importState: stateFile });
    try {
      assert.equal(first.service.restoredSessions, 1);
      assert.deepEqual(await statusWith(first, current), { status: 200, error: undefined });
      assert.equal(await statusWith(first, 'fws_old-1000').then((s) => s.status), 200, 'the newest retired token, in its grace');
      assert.equal(await statusWith(first, 'fws_old-0').then((s) => s.status), 401, 'beyond the limit of retired tokens');
      await first.signIn('carl');
      await first.signIn('dana');
      assert.ok(reported.some((line) => /skipped a session .*expiresAt/.test(line)), JSON.stringify(reported));
      assert.ok(reported.some((line) => /took over 1 session/.test(line)), JSON.stringify(reported));
      // A new session after the import gets an id the file did not use.
      const ben = await first.signIn('ben');
      assert.deepEqual(await statusWith(first, ben), { status: 200, error: undefined });
    } finally {
      await first.close();
    }
    await assert.rejects(access(stateFile), 'renamed, so it is read once');
    await access(migratedName(stateFile));

    await writeFile(stateFile, stateWith([]).replace('"usr_carl03","disabled":false', '"usr_carl03","disabled":true'));
    await rm(stateFile);
    reported = [];
    const second = await start({ importState: stateFile });
    try {
      assert.deepEqual(reported, [], 'nothing to take over the second time');
      await second.signIn('carl');
      assert.deepEqual(await statusWith(second, current), { status: 200, error: undefined });
    } finally {
      await second.close();
    }
  });

  test('an unusable file is reported and left where it is; the service starts', async () => {
    const stateFile = path.join(path.dirname(database), 'state.json');
    await writeFile(stateFile, '{"version": 1, "sess');
    const service = await start({ importState: stateFile });
    try {
      assert.equal(reported.length, 1, JSON.stringify(reported));
      assert.match(reported[0] ?? '', /not taken over \(it is not valid JSON\)/);
      await access(stateFile);
    } finally {
      await service.close();
    }
  });
});

describe('pruning old history', () => {
  test("an account's log entries past the kept window go in steps after the write, with their search rows", async () => {
    const store = new Store();
    const db = (store as unknown as { db: Database.Database }).db;
    const logs = new LogStore(db, store, 2_000);
    const entry = (accountId: string, i: number): LogEntryInput => ({ accountId, type: 'points', at: 1_000 + i, serverId: 'srv_a', data: { detail: `godwit ${i}` } });
    const countOf = (accountId: string) => db.prepare('SELECT COUNT(*) FROM log_entries WHERE account_id = ?').pluck().get(accountId) as number;
    // A quiet account's entries are older still, but only the account writing prunes its own.
    for (let i = 0; i < 500; i += 1) logs.add(entry('acc_quiet', i));
    logs.flushSearch();
    for (let i = 500; i < 3_000; i += 1) logs.add(entry('acc_busy', i));
    // The 3,000th write asked for the entries up to seq 1,000 to go; that write did not pay for it (steps between
    // requests do).
    assert.equal(countOf('acc_busy'), 2_500);
    const giveUpAt = Date.now() + 10_000;
    while (countOf('acc_busy') > 2_000 && Date.now() < giveUpAt) await new Promise((resolve) => setTimeout(resolve, 1));
    assert.equal(countOf('acc_busy'), 2_000);
    assert.equal(countOf('acc_quiet'), 500);
    logs.flushSearch();
    assert.equal(db.prepare('SELECT COUNT(*) FROM log_search WHERE rowid NOT IN (SELECT seq FROM log_entries)').pluck().get(), 0);
    assert.equal(db.prepare('SELECT COUNT(*) FROM log_search').pluck().get(), 2_500);
    const plan = (db.prepare(`EXPLAIN QUERY PLAN ${(logs as unknown as { oldest: { source: string } }).oldest.source}`).all('acc_busy', 1, 1) as { detail: string }[]).map((row) => row.detail);
    assert.deepEqual(plan, ['SEARCH log_entries USING COVERING INDEX log_entries_by_account (account_id=? AND rowid<?)']);
    store.close();
  });

  test('reads only what it removes: each prune finds its old rows through an index on their time', () => {
    const store = new Store();
    const db = (store as unknown as { db: Database.Database }).db;
    type Statements = Record<string, { source: string }>;
    const prunes: [string, string][] = [
      // Run with every change of an account: without the time in the index it read the account's whole history.
      ['changes', ((store.history as unknown as { statements: Statements }).statements.pruneAudit as { source: string }).source],
      ['player samples', ((store.trends as unknown as { s: Statements }).s.prunePlayers as { source: string }).source],
      ['bot run samples', ((store.trends as unknown as { s: Statements }).s.pruneRuns as { source: string }).source],
    ];
    for (const [name, sql] of prunes) {
      const plan = (db.prepare(`EXPLAIN QUERY PLAN ${sql}`).all(...sql.split('?').slice(1).map(() => 1)) as { detail: string }[]).map((row) => row.detail);
      assert.ok(plan.length > 0 && plan.every((step) => /^SEARCH .* USING (COVERING )?INDEX .*\bat<\?/.test(step)), `${name}: ${plan.join('; ')}`);
    }
  });
});
