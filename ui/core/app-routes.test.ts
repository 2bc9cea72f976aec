import { describe, expect, it } from 'vitest';
import { accountScreens, decideRoute, operatorScreens } from './app-routes.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const user = sessionFixture();
const operator = sessionFixture({ admin: true });

describe('decideRoute', () => {
  it.each([
    ['/login', null, { kind: 'sign-in' }],
    ['/bots', null, { kind: 'redirect', to: '/login' }],
    ['/admin/bots', null, { kind: 'redirect', to: '/login' }],
    ['/', null, { kind: 'redirect', to: '/login' }],
    ['/login', user, { kind: 'redirect', to: '/bots' }],
    ['/', user, { kind: 'redirect', to: '/bots' }],
    ['/bots', user, { kind: 'signed-in', path: '/bots' }],
    ['/logs?types=bot&botId=ab12', user, { kind: 'signed-in', path: '/logs' }],
    ['/events/drop-party', user, { kind: 'signed-in', path: '/events/drop-party' }],
    ['/admin/bots', user, { kind: 'redirect', to: '/bots' }],
    ['/admin/pcs', user, { kind: 'redirect', to: '/bots' }],
    ['/nowhere', user, { kind: 'redirect', to: '/bots' }],
    ['/bots/', user, { kind: 'redirect', to: '/bots' }],
    ['/constructor', user, { kind: 'redirect', to: '/bots' }],
    ['/login', operator, { kind: 'redirect', to: '/admin/bots' }],
    ['/bots', operator, { kind: 'redirect', to: '/admin/bots' }],
    ['/permissions', operator, { kind: 'redirect', to: '/admin/bots' }],
    ['/admin/bots', operator, { kind: 'signed-in', path: '/admin/bots' }],
    ['/admin/sign-ins', operator, { kind: 'signed-in', path: '/admin/sign-ins' }],
  ] as const)('%s with %s', (address, session, decision) => {
    expect(decideRoute(address, session)).toEqual(decision);
  });

  it('every account address shows its screen to an account user and sends an operator home', () => {
    for (const path of Object.keys(accountScreens)) {
      expect(decideRoute(path, user)).toEqual({ kind: 'signed-in', path });
      expect(decideRoute(path, operator)).toEqual({ kind: 'redirect', to: '/admin/bots' });
    }
    for (const path of Object.keys(operatorScreens)) {
      expect(decideRoute(path, operator)).toEqual({ kind: 'signed-in', path });
    }
  });
});
