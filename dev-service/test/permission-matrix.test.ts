import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { TestService } from './harness.ts';

// Who may call what on the account administration and the public interface, as one table. Changes aimed at ids
// that do not exist, or with empty bodies, tell a refusal (401/403) from a caller who got past the gate (404/400).

type Caller = 'owner' | 'manager' | 'limited' | 'keyWith' | 'keyWithout' | 'operator';
const CALLERS: readonly Caller[] = ['owner', 'manager', 'limited', 'keyWith', 'keyWithout', 'operator'];

//                                                                  owner manager limited keyWith keyWithout operator
const MATRIX: [string, string, unknown, number[]][] = [
  ['GET', '/account/users', undefined,                             [200, 200, 403, 401, 401, 403]],
  ['POST', '/account/users', {},                                   [400, 400, 403, 401, 401, 403]],
  ['PATCH', '/account/users/usr_nope', { disabled: true },          [404, 404, 403, 401, 401, 403]],
  ['POST', '/account/users/usr_nope/token', undefined,              [404, 403, 403, 401, 401, 403]],
  ['DELETE', '/account/users/usr_nope', undefined,                  [404, 404, 403, 401, 401, 403]],
  ['GET', '/account/nitrado', undefined,                            [200, 403, 403, 401, 401, 403]],
  ['POST', '/account/nitrado', {},                                  [400, 403, 403, 401, 401, 403]],
  ['POST', '/account/nitrado/ntl_nope/sync', undefined,             [404, 403, 403, 401, 401, 403]],
  ['DELETE', '/account/nitrado/ntl_nope', undefined,                [404, 403, 403, 401, 401, 403]],
  ['GET', '/account/api-keys', undefined,                           [200, 403, 403, 401, 401, 403]],
  ['POST', '/account/api-keys', {},                                 [400, 403, 403, 401, 401, 403]],
  ['PATCH', '/account/api-keys/key_nope', { disabled: true },       [404, 403, 403, 401, 401, 403]],
  ['DELETE', '/account/api-keys/key_nope', undefined,               [404, 403, 403, 401, 401, 403]],
  ['GET', '/account/api-webhooks', undefined,                       [200, 403, 403, 401, 401, 403]],
  ['POST', '/account/api-webhooks', {},                             [400, 403, 403, 401, 401, 403]],
  ['POST', '/account/api-webhooks/whk_nope/test', undefined,        [404, 403, 403, 401, 401, 403]],
  ['GET', '/account/api-calls', undefined,                          [200, 403, 403, 401, 401, 403]],
  ['POST', '/account/delete', {},                                   [400, 403, 403, 401, 401, 403]],
  ['GET', '/account/sign-ins', undefined,                           [200, 200, 403, 401, 401, 403]],
  ['GET', '/admin/accounts', undefined,                            [403, 403, 403, 403, 403, 200]],
  ['GET', '/v1/servers', undefined,                                 [401, 401, 401, 200, 403, 401]],
  ['POST', '/v1/broadcast', {},                                     [401, 401, 401, 403, 403, 401]],
  ['GET', '/v1/players', undefined,                                [401, 401, 401, 200, 403, 401]],
  ['GET', '/v1/players/123', undefined,                            [401, 401, 401, 404, 403, 401]],
  ['POST', '/v1/deliveries/items', {},                             [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/deliveries/dinos', {},                             [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/deliveries/kits', {},                              [401, 401, 401, 403, 403, 401]],
  ['GET', '/v1/points/leaderboard', undefined,                     [401, 401, 401, 403, 403, 401]],
  ['GET', '/v1/points/123', undefined,                             [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/points/give', {},                                  [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/points/take', {},                                  [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/points/move', {},                                  [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/players/actions', {},                              [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/dinos/actions', {},                                [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/moderation', {},                                   [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/messages', {},                                     [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/server-actions', {},                               [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/tribes/actions', {},                               [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/events/run', {},                                   [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/players/clear-inventory', {},                      [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/tribes/destroy', {},                               [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/players/creative', {},                             [401, 401, 401, 403, 403, 401]],
  ['GET', '/v1/webhooks', undefined,                               [401, 401, 401, 403, 403, 401]],
  ['POST', '/v1/webhooks', {},                                     [401, 401, 401, 403, 403, 401]],
  ['DELETE', '/v1/webhooks/whk_nope', undefined,                   [401, 401, 401, 403, 403, 401]],
];

describe('permission matrix', () => {
  let service: TestService;
  const tokens = {} as Record<Caller, string>;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    const anna = await service.signIn('anna');
    const made = await service.call('POST', '/account/users', {
      token: anna,
      body: { username: 'manager', permissions: ['users.manage', 'requests.view'], serverIds: null },
    });
    const managerToken = (made.json as { token: string }).token;
    const signIn = await service.call('POST', '/auth/session', { body: { username: 'manager', token: managerToken } });
    const key = async (scopes: string[]) =>
      ((await service.call('POST', '/account/api-keys', { token: anna, body: { name: 'k', scopes, serverIds: null, ipAllow: null } })).json as { token: string }).token;
    Object.assign(tokens, {
      owner: anna,
      manager: (signIn.json as { session: string }).session,
      limited: await service.signIn('fay'),
      keyWith: await key(['players.read']),
      keyWithout: await key([]),
      operator: await service.signIn('operator'),
    });
  });
  after(() => service.close());

  test('each caller gets the expected status from each endpoint', async () => {
    const wrong: string[] = [];
    for (const [method, path, body, expected] of MATRIX) {
      for (const [index, caller] of CALLERS.entries()) {
        const answer = await service.call(method, path, { token: tokens[caller], body });
        if (answer.status !== expected[index]) wrong.push(`${caller} ${method} ${path}: ${answer.status}, expected ${expected[index]}`);
      }
    }
    assert.deepEqual(wrong, []);
  });
});
