import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { hasPermission, requirePermission, type Grantee, type PermissionKey, type ServerScope } from '../src/auth/permissions.ts';
import { issueSession } from '../src/auth/sessions.ts';
import { maskIp } from '../src/auth/sign-in-log.ts';
import { demoTokenHashes, loadDemoData, demoSignInsFor } from '../src/demo/demo-data.ts';
import { HttpError } from '../src/http/errors.ts';
import { Store } from '../src/store.ts';

const owner: Grantee = { admin: false, owner: true, permissions: [], serverIds: null };
const scoped: Grantee = { admin: false, owner: false, permissions: ['bots.manage', 'economy.edit'], serverIds: ['s1'] };
const everywhere: Grantee = { admin: false, owner: false, permissions: ['trackers.edit'], serverIds: null };

describe('permission keys and server scoping', () => {
  test('the owner flag opens only the gates it is meant to', () => {
    const cases: [PermissionKey, boolean][] = [
      ['bots.manage', true],
      ['users.manage', true],
      ['data.wipe', true],
      ['requests.view', false],
      ['commands.edit', false],
      ['trackers.edit', false],
    ];
    for (const [key, passes] of cases) assert.equal(hasPermission(owner, key), passes, key);
  });

  test('a change needs the key and the servers it touches', () => {
    const cases: { user: Grantee; key: PermissionKey; scope: ServerScope; status: number | null }[] = [
      { user: scoped, key: 'bots.manage', scope: { serverId: 's1' }, status: null },
      { user: scoped, key: 'bots.manage', scope: { serverId: 's2' }, status: 403 },
      { user: scoped, key: 'bots.manage', scope: { serverId: null }, status: 403 },
      { user: scoped, key: 'economy.edit', scope: { everyServer: true }, status: 403 },
      { user: scoped, key: 'users.manage', scope: { serverId: 's1' }, status: 403 },
      { user: everywhere, key: 'trackers.edit', scope: { everyServer: true }, status: null },
      { user: everywhere, key: 'trackers.edit', scope: { serverId: null }, status: null },
      { user: owner, key: 'economy.edit', scope: { everyServer: true }, status: null },
    ];
    for (const want of cases) {
      const label = `${want.key} ${JSON.stringify(want.scope)}`;
      if (want.status === null) {
        assert.doesNotThrow(() => requirePermission(want.user, want.key, want.scope), label);
      } else {
        assert.throws(
          () => requirePermission(want.user, want.key, want.scope),
          (error: unknown) => error instanceof HttpError && error.status === want.status,
          label,
        );
      }
    }
  });
});

describe('secrets in the store', () => {
  test('the store keeps no user or session token in the clear', () => {
    const store = new Store();
    const signIns = demoSignInsFor(1);
    loadDemoData(store, Date.now(), demoTokenHashes(signIns));
    const anna = store.userByName('anna');
    assert.ok(anna);
    const { token } = issueSession(store, anna, Date.now());
    const dump = JSON.stringify(
      [store.users, store.sessions, store.sessionTokens].map((map) => [...map.entries()]),
      (_key, value: unknown) => (value instanceof Set ? [...value] : value),
    );
    for (const secret of [token, ...signIns.map((entry) => entry.token)]) {
      assert.ok(!dump.includes(secret), 'a token in the clear');
      assert.ok(!dump.includes(secret.slice(4)), 'a token without its prefix');
    }
  });
});

describe('shortened addresses', () => {
  test('hide the end of the address', () => {
    const cases: [string | null, string | null][] = [
      ['203.0.113.57', '203.0.113.x'],
      ['::ffff:198.51.100.4', '198.51.100.x'],
      ['2001:db8:85a3::8a2e:370:7334', '2001:db8:85a3::8a2e:370:x'],
      ['::1', '::x'],
      [null, null],
    ];
    for (const [address, shown] of cases) assert.equal(maskIp(address), shown, String(address));
  });
});
