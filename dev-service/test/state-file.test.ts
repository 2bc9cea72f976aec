import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo-data.ts';
import type { ServiceOptions } from '../src/service.ts';
import { parseSavedState } from '../src/state/state-file.ts';
import { TestService, openLiveAs } from './harness.ts';

const HOUR = 60 * 60 * 1000;

const workDirs: string[] = [];
let stateFile: string;
let reported: string[];

beforeEach(async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'dev-service-state-'));
  workDirs.push(dir);
  stateFile = path.join(dir, 'state.json');
  reported = [];
});
after(async () => {
  for (const dir of workDirs) await rm(dir, { recursive: true, force: true });
});

function start(options: ServiceOptions = {}): Promise<TestService> {
  return TestService.start({ stateFile, report: (line) => reported.push(line), ...options });
}

/** Runs `before` on one service, stops it, and runs `after` on a new one started with the same state file. */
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
    await after(second, carried);
  } finally {
    await second.close();
  }
}

async function statusWith(service: TestService, token: string): Promise<{ status: number; error: unknown }> {
  const answer = await service.call('GET', '/account/overview', { token });
  return { status: answer.status, error: (answer.json as { error?: unknown } | undefined)?.error };
}

interface SessionAnswer {
  session: string;
  me: { user: { username: string } };
}

describe('sessions across a restart', () => {
  test('a session still works after the restart, one that ended stays ended, and new ones do not clash', async () => {
    await acrossRestart(
      async (service) => {
        const kept = await service.signIn('anna');
        const revoked = await service.signIn('ben');
        await service.control('/sessions/revoke', { session: revoked });
        const signedOut = await service.signIn('operator');
        assert.equal((await service.call('POST', '/auth/logout', { token: signedOut })).status, 204);
        const refreshed = await service.signIn('anna');
        const next = (await service.call('POST', '/auth/refresh', { token: refreshed })).json as SessionAnswer;
        return { kept, revoked, signedOut, refreshed: next.session };
      },
      async (service, tokens) => {
        assert.equal(service.service.restoredSessions, 4);
        assert.deepEqual(await statusWith(service, tokens.kept), { status: 200, error: undefined });
        assert.deepEqual(await statusWith(service, tokens.refreshed), { status: 200, error: undefined });
        assert.deepEqual(await statusWith(service, tokens.revoked), { status: 401, error: 'revoked' });
        const afterLogout = await service.call('GET', '/snapshot', { token: tokens.signedOut });
        assert.deepEqual([afterLogout.status, afterLogout.json], [401, { error: 'revoked' }]);

        // New sessions get ids of their own: one taking a restored session's id would take over its tokens.
        const ben = await service.signIn('ben');
        await service.call('POST', '/auth/logout', { token: ben });
        const anna = await service.call('POST', '/auth/refresh', { token: tokens.kept });
        assert.equal(anna.status, 200);
        assert.equal((anna.json as SessionAnswer).me.user.username, 'anna');

        const feed = await openLiveAs(service, tokens.refreshed);
        assert.deepEqual(await feed.next(() => true), { t: 'ready' });
        feed.close();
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
      await rm(stateFile, { force: true });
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

  test('a user turned back on and a plan given more days carry over; what was not changed stays', async () => {
    await acrossRestart(
      async (service) => {
        await service.control('/users/carl', { disabled: false });
        await service.control(`/accounts/${DEMO.accounts.planEnded}`, { planEnded: false });
      },
      async (service) => {
        await service.signIn('carl');
        await service.signIn('dana');
        const emil = await service.call('POST', '/auth/session', { body: { username: 'emil', token: service.tokenOf('emil') } });
        assert.equal(emil.status, 403, 'what was not changed stays as in the demo data');
      },
    );
  });
});

describe('the state file', () => {
  test('is written only once something changes, whole, and never holds a token', async () => {
    const service = await start();
    try {
      assert.equal(service.service.restoredSessions, 0);
      await service.call('GET', '/snapshot');
      await assert.rejects(readFile(stateFile, 'utf8'), { code: 'ENOENT' }, 'nothing changed yet');

      const session = await service.signIn('anna');
      const refreshed = ((await service.call('POST', '/auth/refresh', { token: session })).json as SessionAnswer).session;
      const content = await readFile(stateFile, 'utf8');
      assert.equal(parseSavedState(content).sessions.length, 1);
      for (const secret of [session, refreshed, ...service.service.demoSignIns.map((entry) => entry.token)]) {
        assert.ok(!content.includes(secret.slice(4)), 'a token in the clear');
      }
      assert.deepEqual(await readdir(path.dirname(stateFile)), ['state.json'], 'no temporary file left behind');
      assert.deepEqual(reported, []);
    } finally {
      await service.close();
    }
  });

  test('an unusable file is reported in one line and the service starts from the demo data', async () => {
    const valid = JSON.stringify({ version: 1, clockOffsetMs: 0, users: [], accounts: [], sessions: [] });
    const cases: { name: string; make: () => Promise<void>; says: RegExp }[] = [
      { name: 'not JSON', make: () => writeFile(stateFile, '{"version": 1, "sess'), says: /not valid JSON/ },
      { name: 'empty', make: () => writeFile(stateFile, ''), says: /not valid JSON/ },
      { name: 'another version', make: () => writeFile(stateFile, valid.replace('"version":1', '"version":7')), says: /version 1/ },
      { name: 'not an object', make: () => writeFile(stateFile, '[1, 2]'), says: /version 1/ },
      { name: 'a field of the wrong type', make: () => writeFile(stateFile, valid.replace('"users":[]', '"users":{"usr_anna01":true}')), says: /state\.users must be a list/ },
      {
        name: 'a clear token instead of a hash',
        make: () => writeFile(stateFile, valid.replace('"sessions":[]',
          '"sessions":[{"id":"ses_00000d","userId":"usr_anna01","createdAt":1,"expiresAt":2,"revoked":false,"tokens":[{"hash":"fws_abc","retiredAt":null}]}]')),
        says: /state\.sessions\[0\]\.tokens\[0\]\.hash is not a SHA-256 hash/,
      },
      { name: 'a folder', make: () => mkdir(stateFile), says: /could not be read \(EISDIR\)/ },
    ];
    for (const { name, make, says } of cases) {
      await rm(stateFile, { recursive: true, force: true });
      reported = [];
      await make();
      const service = await start();
      try {
        assert.equal(reported.length, 1, `${name}: ${JSON.stringify(reported)}`);
        assert.ok(reported[0]?.includes(stateFile), name);
        assert.match(reported[0] ?? '', says, name);
        assert.equal(service.service.restoredSessions, 0, name);
        const carl = await service.call('POST', '/auth/session', { body: { username: 'carl', token: service.tokenOf('carl') } });
        assert.equal(carl.status, 403, `${name}: demo data as at start`);
        await service.signIn('anna');
        if (name !== 'a folder') {
          assert.equal(parseSavedState(await readFile(stateFile, 'utf8')).sessions.length, 1, `${name}: replaced on the first change`);
        }
      } finally {
        await service.close();
      }
    }
  });

  test('a failed write is reported once, keeps the service answering, and is retried', async () => {
    const blocker = path.join(path.dirname(stateFile), 'blocker');
    await writeFile(blocker, 'a file where the folder should be');
    stateFile = path.join(blocker, 'state.json');
    const service = await start();
    try {
      reported = [];
      await service.signIn('anna');
      await service.signIn('ben');
      assert.equal(reported.length, 1, JSON.stringify(reported));
      assert.match(reported[0] ?? '', /could not save the state to .*blocker/);

      await rm(blocker);
      await service.signIn('operator');
      assert.equal(parseSavedState(await readFile(stateFile, 'utf8')).sessions.length, 3, 'nothing lost once it works again');
    } finally {
      await service.close();
    }
  });
});
