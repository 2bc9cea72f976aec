import { describe, expect, it } from 'vitest';
import { decideRoute } from './app-routes.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const user = sessionFixture();
const operator = sessionFixture({ admin: true });

describe('decideRoute', () => {
  it.each([
    ['/login', null, { kind: 'sign-in' }],
    ['/bots', null, { kind: 'redirect', to: '/login' }],
    ['/', null, { kind: 'redirect', to: '/login' }],
    ['/login', user, { kind: 'redirect', to: '/bots' }],
    ['/bots', user, { kind: 'signed-in', path: '/bots' }],
    ['/bots?x=1', user, { kind: 'signed-in', path: '/bots' }],
    ['/admin/bots', user, { kind: 'redirect', to: '/bots' }],
    ['/nowhere', user, { kind: 'redirect', to: '/bots' }],
    ['/login', operator, { kind: 'redirect', to: '/bots' }],
    ['/bots', operator, { kind: 'redirect', to: '/admin/bots' }],
    ['/admin/bots', operator, { kind: 'signed-in', path: '/admin/bots' }],
  ] as const)('%s with %s', (address, session, decision) => {
    expect(decideRoute(address, session)).toEqual(decision);
  });
});
