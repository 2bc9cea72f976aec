import { describe, expect, it } from 'vitest';
import { accessOf, gateRules, permissionKeys, type GateAnswer, type GateName, type PermissionKey } from './access.ts';
import type { Session } from './session-record.ts';

function session(user: Partial<Session['me']['user']>): Session {
  return {
    session: 'fws_x',
    expiresAt: '2099-01-01T00:00:00Z',
    me: {
      user: { username: 'u', admin: false, owner: false, permissions: [], serverIds: null, ...user },
      account: user.admin ? null : { name: 'Ragnarok Rising' },
    },
  };
}

/** open: allowed on every server; limited: allowed on the user's servers; read-only: holds it, may not change; no. */
type Reading = 'open' | 'limited' | 'read-only' | 'no';

function reading(answer: GateAnswer): Reading {
  if (answer.allowed) return answer.scoped ? 'limited' : 'open';
  return answer.holds ? 'read-only' : 'no';
}

const scope = ['srv_a', 'srv_b'];
const ownerWithoutKeys = session({ owner: true, permissions: [] });
const ownerWithEveryKey = session({ owner: true, permissions: [...permissionKeys] });
const operator = session({ admin: true, owner: true, permissions: [...permissionKeys] });
const holder = (k: PermissionKey, serverIds: string[] | null) => session({ permissions: [k], serverIds });
const nonHolder = (k: PermissionKey) => session({ permissions: permissionKeys.filter((other) => other !== k) });

// The permission table: for each gate, what an owner without keys, an owner with every key, a key holder with
// every server, a key holder limited to two servers, a user without the key and an operator get.
const table: [GateName, PermissionKey | null, Reading, Reading, Reading, Reading, Reading, Reading][] = [
  ['manageBots', 'bots.manage', 'open', 'open', 'open', 'limited', 'no', 'no'],
  ['viewRequests', 'requests.view', 'no', 'open', 'open', 'limited', 'no', 'no'],
  ['editKits', 'commands.edit', 'no', 'open', 'open', 'limited', 'no', 'no'],
  ['editCommands', 'commands.edit', 'no', 'open', 'open', 'read-only', 'no', 'no'],
  ['editModeration', 'moderation.edit', 'open', 'open', 'open', 'read-only', 'no', 'no'],
  ['editEvents', 'events.edit', 'open', 'open', 'open', 'read-only', 'no', 'no'],
  ['editEconomy', 'economy.edit', 'open', 'open', 'open', 'read-only', 'no', 'no'],
  ['wipeData', 'data.wipe', 'open', 'open', 'open', 'limited', 'no', 'no'],
  ['editTrackers', 'trackers.edit', 'no', 'open', 'open', 'read-only', 'no', 'no'],
  ['manageUsers', 'users.manage', 'open', 'open', 'open', 'limited', 'no', 'no'],
  ['manageApi', null, 'open', 'open', 'no', 'no', 'no', 'no'],
  ['deleteAccount', null, 'open', 'open', 'no', 'no', 'no', 'no'],
  ['manageNitrado', null, 'open', 'open', 'no', 'no', 'no', 'no'],
  ['viewChanges', null, 'open', 'open', 'no', 'no', 'no', 'no'],
  ['editSignInAlert', null, 'open', 'open', 'no', 'no', 'no', 'no'],
  ['issueUserTokens', null, 'open', 'open', 'no', 'no', 'no', 'no'],
];

describe('access', () => {
  it('the table names every gate once', () => {
    expect(table.map(([name]) => name).sort()).toEqual(Object.keys(gateRules).sort());
  });

  it('every key except servers.manage opens some gate', () => {
    const used = new Set(table.map(([, k]) => k));
    expect(permissionKeys.filter((k) => !used.has(k))).toEqual(['servers.manage']);
  });

  it.each(table)('%s (%s)', (name, k, ownerEmpty, ownerFull, holderAll, holderScoped, without, admin) => {
    // For the owner-only gates, "holder" is a user holding every key: no key opens them.
    const heldKeys = k ? [k] : [...permissionKeys];
    const readings = [
      accessOf(ownerWithoutKeys),
      accessOf(ownerWithEveryKey),
      accessOf(k ? holder(k, null) : session({ permissions: heldKeys })),
      accessOf(k ? holder(k, scope) : session({ permissions: heldKeys, serverIds: scope })),
      accessOf(k ? nonHolder(k) : session({ permissions: [] })),
      accessOf(operator),
    ].map((access) => reading(access.gate(name)));
    expect(readings).toEqual([ownerEmpty, ownerFull, holderAll, holderScoped, without, admin]);
  });

  it('can() is the allowed flag, and no session opens nothing', () => {
    const scoped = accessOf(holder('economy.edit', scope));
    expect(scoped.can('editEconomy')).toBe(false);
    expect(scoped.gate('editEconomy').holds).toBe(true);
    const nobody = accessOf(null);
    expect(Object.keys(gateRules).some((name) => nobody.can(name as GateName))).toBe(false);
  });

  it('tells the kinds of user and their servers apart', () => {
    expect(accessOf(operator)).toMatchObject({ operator: true, owner: false, everyServer: false, serverIds: null });
    expect(accessOf(ownerWithoutKeys)).toMatchObject({ operator: false, owner: true, everyServer: true });
    const scoped = accessOf(holder('bots.manage', scope));
    expect(scoped).toMatchObject({ operator: false, owner: false, everyServer: false, serverIds: scope });
    expect([scoped.coversServer('srv_a'), scoped.coversServer('srv_z')]).toEqual([true, false]);
    expect(accessOf(holder('bots.manage', null)).coversServer('srv_z')).toBe(true);
    expect(accessOf(operator).coversServer('srv_a')).toBe(false);
  });

  it('a user grants only keys they hold; the owner grants every key', () => {
    const manager = accessOf(session({ permissions: ['users.manage', 'requests.view'] }));
    expect(permissionKeys.filter((k) => manager.mayGrant(k))).toEqual(['requests.view', 'users.manage']);
    expect(permissionKeys.every((k) => accessOf(ownerWithoutKeys).mayGrant(k))).toBe(true);
    expect(permissionKeys.some((k) => accessOf(operator).mayGrant(k))).toBe(false);
  });
});
