import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService } from './harness.ts';

/**
 * Every operator route, called by each kind of caller that is not an operator (all refused with 403) and by an
 * operator (the status a harmless, valid call gets). A route added under /admin gets its row here.
 */
interface Row {
  readonly method: string;
  readonly path: string;
  readonly body?: unknown;
  readonly operator: number;
}

const main = DEMO.accounts.main;
const ROUTES: readonly Row[] = [
  { method: 'GET', path: '/admin/accounts', operator: 200 },
  { method: 'POST', path: '/admin/accounts', body: {}, operator: 400 },
  { method: 'GET', path: `/admin/accounts/${main}/users`, operator: 200 },
  { method: 'POST', path: `/admin/accounts/${main}/extend`, body: { days: 5 }, operator: 400 },
  { method: 'PATCH', path: `/admin/accounts/${main}`, body: { disabled: false }, operator: 200 },
  { method: 'POST', path: '/admin/users/usr_nobody/token', operator: 404 },
  { method: 'PATCH', path: '/admin/users/usr_ben002', body: { disabled: false }, operator: 200 },
  { method: 'GET', path: '/admin/sign-ins', operator: 200 },
  { method: 'GET', path: '/admin/audit', operator: 200 },
  { method: 'GET', path: '/admin/instances', operator: 200 },
  { method: 'GET', path: `/admin/instances/${DEMO.bots.pool}/events`, operator: 200 },
  { method: 'GET', path: `/admin/accounts/${main}/servers`, operator: 200 },
  // Auto-join is off already and a start with auto-join on is refused: nothing changes.
  { method: 'PATCH', path: `/admin/instances/${DEMO.bots.stopped}`, body: { autoJoin: false }, operator: 204 },
  { method: 'POST', path: `/admin/instances/${DEMO.bots.running}/control`, body: { action: 'start' }, operator: 409 },
  { method: 'GET', path: '/admin/machines', operator: 200 },
  { method: 'POST', path: '/admin/machines/pc_unknown/approve', operator: 404 },
  { method: 'POST', path: '/admin/machines/pc_unknown/reject', operator: 404 },
  { method: 'PATCH', path: '/admin/machines/pc_unknown', body: { name: 'Rack 1' }, operator: 404 },
];

/** Every `/admin` route the route files register, as "METHOD /admin/pattern". */
function registeredAdminRoutes(): string[] {
  const folder = new URL('../src/routes/', import.meta.url);
  const found: string[] = [];
  for (const name of readdirSync(folder)) {
    const source = readFileSync(new URL(name, folder), 'utf8');
    for (const match of source.matchAll(/router\.(get|post|put|patch|delete)\(\s*['`](\/admin[^'`]*)['`]/g)) {
      found.push(`${(match[1] as string).toUpperCase()} ${match[2] as string}`);
    }
  }
  return found;
}

test('every registered /admin route has its row in the table', () => {
  const registered = registeredAdminRoutes();
  assert.ok(registered.length >= ROUTES.length / 2, 'the route files were read');
  for (const route of registered) {
    const [method, pattern] = route.split(' ') as [string, string];
    const shape = new RegExp(`^${pattern.replace(/:[a-zA-Z]+/g, '[^/]+')}$`);
    const covered = ROUTES.some((row) => row.method === method && shape.test(row.path.split('?')[0] as string));
    assert.ok(covered, `${route} has no row`);
  }
});

describe('operator routes answer operators only', () => {
  let service: TestService;
  const callers = new Map<string, string>();

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    const anna = await service.signIn('anna');
    callers.set('owner', anna);
    callers.set('limited user', await service.signIn('fay'));
    const made = await service.call('POST', '/account/users', {
      token: anna,
      body: { username: 'manager', permissions: ['users.manage'], serverIds: null },
    });
    const managerToken = (made.json as { token: string }).token;
    const session = await service.call('POST', '/auth/session', { body: { username: 'manager', token: managerToken } });
    callers.set('users.manage user', (session.json as { session: string }).session);
    const key = await service.call('POST', '/account/api-keys', {
      token: anna,
      body: { name: 'Everything', scopes: ['players.read', 'server.manage'], serverIds: null, ipAllow: null },
    });
    callers.set('API key', (key.json as { token: string }).token);
    callers.set('operator', await service.signIn('operator'));
  });
  after(() => service.close());

  for (const row of ROUTES) {
    test(`${row.method} ${row.path}`, async () => {
      for (const [who, token] of callers) {
        const answer = await service.call(row.method, row.path, { token, body: row.body });
        const want = who === 'operator' ? row.operator : 403;
        assert.equal(answer.status, want, `${who}: ${answer.text}`);
      }
    });
  }

  test('without a sign-in the answer is 401', async () => {
    for (const row of ROUTES) assert.equal((await service.call(row.method, row.path, { body: row.body })).status, 401);
  });
});
