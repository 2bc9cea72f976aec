import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { request, type HttpMethod } from './request.ts';
import { serviceBaseUrl } from './service-address.ts';
import { defaultSignOutNotice, registerSignOutHandler, signOutNotice } from './sign-out.ts';
import { stubService, type ScriptedAnswer } from './testing/fake-service.ts';
import { sessionFixture } from './testing/session-fixture.ts';

interface Case {
  name: string;
  method: HttpMethod;
  path: string;
  body?: unknown;
  answer: ScriptedAnswer | 'network-failure';
  /** The value the call resolves with, or the text it fails with. */
  resolves?: unknown;
  fails?: string | RegExp;
  /** The reason passed to the sign-out, 'default' for the default notice, or null when the call must not sign out. */
  signsOut: string | null;
  sentContentType?: string | null;
  sentBody?: string | null;
}

const cases: Case[] = [
  { name: 'a JSON answer is decoded', method: 'GET', path: '/account/kits', answer: { status: 200, body: { kits: [1] } }, resolves: { kits: [1] }, signsOut: null, sentContentType: null, sentBody: null },
  { name: '204 resolves with nothing and is not decoded', method: 'DELETE', path: '/account/kits/k1', answer: { status: 204 }, resolves: undefined, signsOut: null },
  { name: 'a success that is not JSON fails with the decoder text', method: 'GET', path: '/account/kits', answer: { status: 200, text: '<html>' }, fails: /JSON/, signsOut: null },
  { name: '403 with a reason code signs out and fails with the code', method: 'GET', path: '/account/kits', answer: { status: 403, body: { error: 'account disabled' } }, fails: 'account disabled', signsOut: 'account disabled' },
  { name: '403 with "plan expired" signs out', method: 'POST', path: '/account/kits', body: {}, answer: { status: 403, body: { error: 'plan expired' } }, fails: 'plan expired', signsOut: 'plan expired' },
  { name: '403 with any other text does not sign out', method: 'GET', path: '/account/kits', answer: { status: 403, body: { error: 'not allowed' } }, fails: 'not allowed', signsOut: null },
  { name: '401 without a body signs out with the default notice', method: 'GET', path: '/account/kits', answer: { status: 401 }, fails: 'GET /account/kits failed (401)', signsOut: 'default' },
  { name: '401 with a reason code signs out with it', method: 'GET', path: '/account/kits', answer: { status: 401, body: { error: 'user disabled' } }, fails: 'user disabled', signsOut: 'user disabled' },
  { name: '500 with an HTML body names method, path and status', method: 'GET', path: '/account/kits?limit=5', answer: { status: 500, text: '<h1>oops</h1>' }, fails: 'GET /account/kits?limit=5 failed (500)', signsOut: null },
  { name: 'an error body with an empty text falls back to the generic text', method: 'PUT', path: '/account/economy', body: { a: 1 }, answer: { status: 422, body: { error: '' } }, fails: 'PUT /account/economy failed (422)', signsOut: null },
  { name: 'a 400 passes the service text through', method: 'POST', path: '/account/kits', body: { name: '' }, answer: { status: 400, body: { error: 'A kit needs a name.' } }, fails: 'A kit needs a name.', signsOut: null, sentContentType: 'application/json', sentBody: '{"name":""}' },
  { name: 'PATCH with the body null sends the JSON text null', method: 'PATCH', path: '/account/kits/k1', body: null, answer: { status: 200, body: { ok: true } }, resolves: { ok: true }, signsOut: null, sentContentType: 'application/json', sentBody: 'null' },
  { name: 'a transport failure keeps the session and its text', method: 'GET', path: '/account/kits', answer: 'network-failure', fails: /failed to fetch/i, signsOut: null },
];

describe('request', () => {
  const signOuts: (string | null)[] = [];
  let unregister: () => void;
  beforeEach(() => {
    signOuts.length = 0;
    unregister = registerSignOutHandler((reason) => signOuts.push(reason));
  });
  afterEach(() => unregister());

  it.each(cases)('$name', async (c) => {
    const calls = stubService(serviceBaseUrl, () => c.answer);
    const call = c.body === undefined ? request(sessionFixture(), c.method, c.path) : request(sessionFixture(), c.method, c.path, c.body);
    if (c.fails !== undefined) await expect(call).rejects.toThrow(c.fails);
    else await expect(call).resolves.toEqual(c.resolves);

    if (c.signsOut === null) expect(signOuts).toEqual([]);
    else if (c.signsOut === 'default') expect(signOuts.map(signOutNotice)).toEqual([defaultSignOutNotice]);
    else expect(signOuts).toEqual([c.signsOut]);

    const sent = calls[0];
    expect(sent?.method).toBe(c.method);
    expect(sent?.path).toBe(c.path);
    expect(sent?.headers.authorization).toBe('Bearer fws_first');
    if (c.sentContentType !== undefined) expect(sent?.headers['content-type'] ?? null).toBe(c.sentContentType);
    if (c.sentBody !== undefined) expect(sent?.body ?? null).toBe(c.sentBody);
  });
});
