import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { MAX_BODY_BYTES } from '../src/http/body.ts';
import { HttpError } from '../src/http/errors.ts';
import { checkBody, integer, listOf, nullable, objectOf, oneOf, optional, text } from '../src/http/validate.ts';
import { TestService, type CallOptions } from './harness.ts';

let service: TestService;

before(async () => {
  service = await TestService.start();
});
after(() => service.close());
beforeEach(() => service.control('/reset'));

async function signInCount(): Promise<number> {
  return ((await service.call('GET', '/__test/sign-ins')).json as { signIns: unknown[] }).signIns.length;
}

describe('sign-in input', () => {
  test('refuses bad bodies with a clear error and records nothing', async () => {
    const token = service.tokenOf('anna');
    const cases: { name: string; call: CallOptions; status: number; error: RegExp }[] = [
      { name: 'not JSON', call: { rawBody: '{"username":', headers: { 'content-type': 'application/json' } }, status: 400, error: /not valid JSON/ },
      { name: 'no body', call: { rawBody: '', headers: { 'content-type': 'application/json' } }, status: 400, error: /needs a JSON body/ },
      { name: 'a list', call: { body: [] }, status: 400, error: /must be a JSON object/ },
      { name: 'a number', call: { body: 5 }, status: 400, error: /must be a JSON object/ },
      { name: 'username a number', call: { body: { username: 7, token } }, status: 400, error: /^username must be a string\.$/ },
      { name: 'token missing', call: { body: { username: 'anna' } }, status: 400, error: /^token is required\.$/ },
      { name: 'token null', call: { body: { username: 'anna', token: null } }, status: 400, error: /^token must be a string\.$/ },
      { name: 'deviceId a number', call: { body: { username: 'anna', token, deviceId: 5 } }, status: 400, error: /^deviceId must be a string\.$/ },
      { name: 'deviceName a list', call: { body: { username: 'anna', token, deviceName: ['x'] } }, status: 400, error: /^deviceName must be a string\.$/ },
      { name: 'blank fields', call: { body: { username: '  ', token } }, status: 400, error: /Enter your username and token/ },
      { name: 'username too long', call: { body: { username: 'a'.repeat(65), token } }, status: 400, error: /at most 64/ },
      { name: 'not JSON content type', call: { rawBody: `username=anna&token=${token}`, headers: { 'content-type': 'application/x-www-form-urlencoded' } }, status: 415, error: /application\/json/ },
      { name: 'too large', call: { body: { username: 'anna', token, deviceName: 'x'.repeat(MAX_BODY_BYTES) } }, status: 413, error: /too large/ },
    ];
    for (const want of cases) {
      const answer = await service.call('POST', '/auth/session', want.call);
      assert.equal(answer.status, want.status, want.name);
      const body = answer.json as { error: string };
      assert.match(body.error, want.error, want.name);
    }
    assert.equal(await signInCount(), 0, 'refused input changes nothing');
  });

  test('takes null for the device fields', async () => {
    const answer = await service.call('POST', '/auth/session', {
      body: { username: 'anna', token: service.tokenOf('anna'), deviceId: null, deviceName: null },
    });
    assert.equal(answer.status, 200);
  });
});

describe('overview', () => {
  test('answers bots, servers, statistics and at most `limit` activity events, newest first', async () => {
    const token = await service.signIn('anna');
    const answer = await service.call('GET', '/account/overview?limit=3', { token });
    assert.equal(answer.status, 200);
    const overview = answer.json as {
      bots: { id: string; state: string; startsAt: string | null; autoJoin: boolean; startRequested: boolean }[];
      servers: { id: string; nitradoServiceId: number | null; nitradoStatus: string | null }[];
      stats: { crashes24h: number; crashesHourly: unknown[]; uptime7d: number | null; uptimeDaily: unknown[] };
      activity: { at: string; kind: string; detail: string; by: string }[];
    };
    assert.equal(overview.activity.length, 3);
    const times = overview.activity.map((event) => Date.parse(event.at));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    const states = new Set(overview.bots.map((bot) => bot.state));
    for (const state of ['running', 'crashed', 'queued', 'launching', 'joining', 'spawning', 'stopping', 'stopped', 'idle']) {
      assert.ok(states.has(state), `a bot in the state ${state}`);
    }
    const starting = overview.bots.find((bot) => bot.id === DEMO.bots.startingSoon);
    assert.ok(starting?.startRequested && starting.startsAt !== null && Date.parse(starting.startsAt) > Date.now());
    assert.ok(overview.servers.some((server) => server.nitradoServiceId === null), 'a server not on Nitrado');
    assert.equal(overview.stats.crashesHourly.length, 24);
    assert.equal(overview.stats.uptimeDaily.length, 7);
    assert.equal(overview.stats.crashes24h, 3);
  });

  test('refuses a limit that is not a whole number from 1 to 500', async () => {
    const token = await service.signIn('anna');
    for (const limit of ['abc', '0', '501', '-1', '1.5', '', '1e2']) {
      const answer = await service.call('GET', `/account/overview?limit=${limit}`, { token });
      assert.equal(answer.status, 400, limit);
      assert.deepEqual(answer.json, { error: 'limit must be a whole number from 1 to 500.' }, limit);
    }
    const all = (await service.call('GET', '/account/overview', { token })).json as { activity: unknown[] };
    assert.ok(all.activity.length > 3 && all.activity.length <= 60);
  });
});

describe('control surface input', () => {
  test('a bot change with a wrong field type changes nothing', async () => {
    const token = await service.signIn('anna');
    const before = await service.call('GET', '/snapshot', { token });
    for (const body of [
      { state: 'crashed', online: 'no' },
      { state: 'crashed', playerCount: -1 },
      { state: 'crashed', startsAt: 'tomorrow' },
      { state: 'crashed', serverId: DEMO.servers.oldTribe },
    ]) {
      const answer = await service.call('POST', `/__test/bots/${DEMO.bots.running}`, { body });
      assert.equal(answer.status, 400, JSON.stringify(body));
    }
    assert.equal((await service.call('GET', '/snapshot', { token })).text, before.text);
  });
});

describe('unknown paths', () => {
  test('an unknown service path is a 404 with an error; a known one with another method a 405', async () => {
    const missing = await service.call('GET', '/account/nothing-here');
    assert.equal(missing.status, 404);
    assert.deepEqual(missing.json, { error: 'Not found: GET /account/nothing-here' });
    const wrongMethod = await service.call('GET', '/auth/session');
    assert.equal(wrongMethod.status, 405);
    assert.equal(wrongMethod.headers.get('allow'), 'POST');
    assert.equal(typeof (wrongMethod.json as { error: unknown }).error, 'string');
  });
});

describe('body checks', () => {
  const shape = {
    name: text({ trim: true, min: 1, max: 8 }),
    keys: listOf(oneOf(['a.view', 'b.edit'] as const), 3),
    serverIds: nullable(listOf(text({ min: 1, max: 20 }), 10)),
    limit: optional(integer(1, 10)),
    place: optional(objectOf({ x: integer(0, 5) })),
  };

  test('answers the typed values, trimmed, with unknown fields left out', () => {
    const checked = checkBody({ name: ' kit ', keys: ['b.edit'], serverIds: null, extra: true }, shape);
    assert.deepEqual(checked, { name: 'kit', keys: ['b.edit'], serverIds: null, limit: undefined, place: undefined });
  });

  test('names the field that is wrong', () => {
    const good = { name: 'kit', keys: [], serverIds: ['s1'] };
    const cases: [Record<string, unknown>, string][] = [
      [{ ...good, name: '   ' }, 'name must not be empty.'],
      [{ ...good, name: 'x'.repeat(9) }, 'name must be at most 8 characters.'],
      [{ ...good, keys: ['c.edit'] }, 'keys[0] must be one of: a.view, b.edit.'],
      [{ ...good, keys: ['a.view', 'a.view', 'a.view', 'a.view'] }, 'keys must have at most 3 entries.'],
      [{ ...good, keys: 'a.view' }, 'keys must be a list.'],
      [{ ...good, serverIds: undefined }, 'serverIds is required.'],
      [{ ...good, serverIds: [''] }, 'serverIds[0] must not be empty.'],
      [{ ...good, limit: 2.5 }, 'limit must be a whole number from 1 to 10.'],
      [{ ...good, limit: null }, 'limit must be a whole number from 1 to 10.'],
      [{ ...good, place: { x: 6 } }, 'place.x must be a whole number from 0 to 5.'],
    ];
    for (const [body, message] of cases) {
      assert.throws(
        () => checkBody(body, shape),
        (error: unknown) => error instanceof HttpError && error.status === 400 && error.message === message,
        message,
      );
    }
  });
});
