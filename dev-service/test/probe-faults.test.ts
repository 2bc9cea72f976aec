import assert from 'node:assert/strict';
import { request as httpRequest } from 'node:http';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import WebSocket from 'ws';
import { MAX_RETIRED_TOKENS_PER_SESSION, MAX_SESSIONS_PER_USER } from '../src/auth/sessions.ts';
import { SIGN_IN_PACE } from '../src/auth/sign-in-pacing.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { ALREADY_REFRESHED_TEXT } from '../src/routes/auth.ts';
import { TestService, openLiveAs } from './harness.ts';

interface SessionAnswer {
  session: string;
}

let service: TestService;

before(async () => {
  service = await TestService.start();
});
after(() => service.close());
beforeEach(() => service.control('/reset'));

async function refresh(token: string): Promise<{ status: number; token: string | null; error: unknown }> {
  const answer = await service.call('POST', '/auth/refresh', { token });
  const body = answer.json as Partial<SessionAnswer> & { error?: unknown };
  return { status: answer.status, token: body.session ?? null, error: body.error };
}

async function overviewStatus(token: string, on: TestService = service): Promise<number> {
  return (await on.call('GET', '/account/overview', { token })).status;
}

function signInWith(username: string, token: string) {
  return service.call('POST', '/auth/session', { body: { username, token } });
}

describe('sessions stay within their limits and outlive a restart', () => {
  test('a thousand refreshes keep the session usable, keep only the newest retired tokens, and survive a restart', async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'dev-service-refresh-'));
    const database = path.join(dir, 'store.db');
    let first: TestService | null = await TestService.start({ database });
    try {
      const tokens = [await first.signIn('anna')];
      for (let i = 0; i < 1001; i += 1) {
        const answer: { status: number; json: unknown } = await first.call('POST', '/auth/refresh', { token: tokens.at(-1) });
        assert.equal(answer.status, 200, `refresh ${i}`);
        tokens.push((answer.json as SessionAnswer).session);
      }
      await first.close();
      first = null;

      const second = await TestService.start({ database });
      try {
        const current = tokens.at(-1) as string;
        assert.equal(await overviewStatus(current, second), 200, 'the session is still there');
        const retired = tokens.slice(0, -1).reverse();
        for (const [i, token] of retired.slice(0, MAX_RETIRED_TOKENS_PER_SESSION).entries()) {
          assert.equal(await overviewStatus(token, second), 200, `retired token ${i} is in its grace`);
        }
        assert.equal(await overviewStatus(retired[MAX_RETIRED_TOKENS_PER_SESSION] as string, second), 401, 'older ones are gone');
        assert.equal(await overviewStatus(tokens[0] as string, second), 401);
        const carl = await second.call('POST', '/auth/session', { body: { username: 'carl', token: second.tokenOf('carl') } });
        assert.equal(carl.status, 403, 'the turned-off user stays off');
      } finally {
        await second.close();
      }
    } finally {
      await first?.close();
      await rm(dir, { recursive: true, force: true });
    }
  });

  test('a retired token still carries requests in its grace but cannot refresh again', async () => {
    const first = await service.signIn('anna');
    const next = await refresh(first);
    assert.equal(next.status, 200);
    assert.deepEqual(await refresh(first), { status: 409, token: null, error: ALREADY_REFRESHED_TEXT });
    assert.equal(await overviewStatus(first), 200);
    assert.equal((await refresh(next.token as string)).status, 200, 'the successor refreshes as usual');
  });

  test('a new sign-in beyond the limit per user ends the oldest session, whose feed closes', async () => {
    const tokens: string[] = [];
    for (let i = 0; i < MAX_SESSIONS_PER_USER; i += 1) tokens.push(await service.signIn('ben'));
    const feed = await openLiveAs(service, tokens[0] as string);
    await feed.next((message) => (message as { t?: string }).t === 'ready');
    const newest = await service.signIn('ben');
    assert.deepEqual(await feed.closed, { code: 4001, reason: 'revoked' });
    assert.equal(await overviewStatus(tokens[0] as string), 401);
    for (const token of [...tokens.slice(1), newest]) assert.equal(await overviewStatus(token), 200);
  });
});

describe('the live feed', () => {
  test('closes with 4001 "plan expired" when the plan runs out while it is open', async () => {
    const anna = await service.signIn('anna');
    const feed = await openLiveAs(service, anna);
    await feed.next((message) => (message as { t?: string }).t === 'ready');
    const endsAt = new Date(Date.now() + 300).toISOString();
    await service.control(`/accounts/${DEMO.accounts.main}`, { planEndsAt: endsAt });
    const closed = await Promise.race([feed.closed, new Promise((resolve) => setTimeout(() => resolve('still open'), 3000))]);
    assert.deepEqual(closed, { code: 4001, reason: 'plan expired' });
  });

  test('carries which PC runs a bot to operators only', async () => {
    const instanceOf = async (username: string) => {
      const token = await service.signIn(username);
      const snapshot = (await service.call('GET', '/snapshot', { token })).json as {
        servers: { instances: { id: string; sections: { instance: Record<string, unknown> } }[] }[];
      };
      const found = snapshot.servers.flatMap((server) => server.instances).find((i) => i.id === DEMO.bots.running);
      return found?.sections.instance;
    };
    const customer = await instanceOf('anna');
    assert.ok(customer && !('machine' in customer) && !('windowsUser' in customer), JSON.stringify(customer));
    assert.deepEqual(
      [(await instanceOf('operator'))?.machine, (await instanceOf('operator'))?.windowsUser],
      ['PC-ALPHA', 'bot01'],
    );
  });
});

describe('sign-in pacing', () => {
  const wrong = 'fwu_wrong';

  test('slows down wrong tokens for one user name, and lets the right user in again within seconds', async () => {
    const { burst, everyMs } = SIGN_IN_PACE.perUser;
    for (let i = 0; i < burst; i += 1) assert.equal((await signInWith('anna', wrong)).status, 401);
    const paced = await signInWith('anna', service.tokenOf('anna'));
    assert.equal(paced.status, 429, 'the right token waits too, or a guesser could tell it is right');
    const seconds = Number(paced.headers.get('retry-after'));
    assert.ok(seconds >= 1 && seconds <= everyMs / 1000, `Retry-After ${seconds}`);
    assert.match((paced.json as { error: string }).error, /Try again in \d+ seconds?\./);
    assert.equal((await signInWith('ben', service.tokenOf('ben'))).status, 200, 'other names are not held up');

    await service.control('/clock', { advanceMs: seconds * 1000 });
    assert.equal((await signInWith('ANNA', service.tokenOf('anna'))).status, 200);
    const recorded = ((await service.call('GET', '/__test/sign-ins')).json as { signIns: unknown[] }).signIns;
    assert.equal(recorded.length, burst + 2, 'refused attempts that were paced are not checked, so not recorded');
  });

  test("someone else's guesses never keep the right token out at the user's own address; the guesser waits", async () => {
    const { burst, everyMs } = SIGN_IN_PACE.perUser;
    const guess = () => signInFrom('127.0.0.2', 'anna', wrong);
    for (let i = 0; i < burst; i += 1) assert.equal((await guess()).status, 401);
    // One wrong guess every 10 s from elsewhere, for a minute: the right token gets in every time from its own address.
    for (let round = 0; round < 6; round += 1) {
      const paced = await guess();
      assert.equal(paced.status, 429, `the guesser is paced (round ${round})`);
      assert.ok(Number(paced.retryAfter) >= 1 && Number(paced.retryAfter) <= everyMs / 1000, `Retry-After ${paced.retryAfter}`);
      assert.equal((await signInWith('anna', service.tokenOf('anna'))).status, 200, `the user signs in (round ${round})`);
      await service.control('/clock', { advanceMs: everyMs });
      assert.equal((await guess()).status, 401, 'one more guess got through its allowance');
    }
  });

  test('slows down one address trying many names, and never slows down right sign-ins', async () => {
    for (let i = 0; i < 3 * SIGN_IN_PACE.perUser.burst; i += 1) assert.equal((await service.signIn('anna')).length > 0, true);
    const { burst } = SIGN_IN_PACE.perAddress;
    for (let i = 0; i < burst; i += 1) assert.equal((await signInWith(`guess${i}`, wrong)).status, 401);
    const paced = await signInWith('nobody-yet', wrong);
    assert.equal(paced.status, 429);
    assert.ok(Number(paced.headers.get('retry-after')) >= 1);
  });
});

/** A sign-in sent from another loopback address than the tests' own (all of 127/8 reaches the service). */
function signInFrom(localAddress: string, username: string, token: string): Promise<{ status: number; retryAfter: string | null }> {
  const body = JSON.stringify({ username, token });
  return new Promise((resolve, reject) => {
    const req = httpRequest(`${service.url}/auth/session`, { method: 'POST', localAddress, headers: { 'content-type': 'application/json' } }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode ?? 0, retryAfter: (res.headers['retry-after'] as string | undefined) ?? null }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

/** A request with a Host header of our choosing (fetch always sends the address it was given). */
function withHost(url: string, host: string, method = 'GET'): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = httpRequest(`${url}/__test/demo-sign-ins`, { method, headers: { host } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode ?? 0));
    });
    req.on('error', reject);
    req.end();
  });
}

function upgradeWithHost(url: string, host: string): Promise<number | 'open'> {
  return new Promise((resolve) => {
    const socket = new WebSocket(`${url.replace(/^http/, 'ws')}/ws/app`, ['quillon', 'session.x'], { headers: { host } });
    socket.once('open', () => {
      socket.close();
      resolve('open');
    });
    socket.once('unexpected-response', (_req, res) => resolve(res.statusCode ?? 0));
    socket.once('error', () => resolve(0));
  });
}

describe('requests from elsewhere', () => {
  test('only the listening address and localhost with the port are answered', async () => {
    const port = service.service.port;
    const cases: { host: string; status: number }[] = [
      { host: `127.0.0.1:${port}`, status: 200 },
      { host: `localhost:${port}`, status: 200 },
      { host: `LOCALHOST:${port}`, status: 200 },
      { host: `attacker.example:${port}`, status: 421 },
      { host: 'localhost', status: 421 },
      { host: `127.0.0.1:${port + 1}`, status: 421 },
    ];
    for (const { host, status } of cases) assert.equal(await withHost(service.url, host), status, host);
    assert.equal(await upgradeWithHost(service.url, `attacker.example:${port}`), 421);
    assert.equal(await upgradeWithHost(service.url, `localhost:${port}`), 401, 'a good Host reaches the feed checks');
  });

  test('test-only changes take JSON bodies only', async () => {
    await service.control('/users/carl', { disabled: false });
    const kinds: Record<string, string>[] = [{ 'content-type': 'text/plain' }, {}];
    for (const headers of kinds) {
      const answer = await service.call('POST', '/__test/reset', { rawBody: '{}', headers });
      assert.equal(answer.status, 415, JSON.stringify(headers));
    }
    assert.equal((await signInWith('carl', service.tokenOf('carl'))).status, 200, 'nothing was reset');
  });
});
