import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { PERMISSION_KEYS, hasPermission, type PermissionKey } from '../auth/permissions.ts';
import { revokeSessionsOfUser } from '../auth/sessions.ts';
import { USER_TOKEN_PREFIX, hashToken, newToken } from '../auth/tokens.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, listOf, nullable, oneOf, optional, text } from '../http/validate.ts';
import { namedVersion, requireCurrentVersion, saveVersioned } from '../http/record-version.ts';
import type { User } from '../store.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';

export const USER_TEXTS = {
  noKey: "You don't have permission to manage this account's users.",
  ownerOnly: 'Only the account owner can do this.',
  badName: 'Usernames are 3 to 32 characters: a-z, 0-9, _ . -',
  nameTaken: 'That username is taken. Pick another.',
  planLimit: "Your plan's user limit is reached.",
  noSuchUser: 'There is no such user on this account.',
  notTheOwner: "The account owner can't be changed here.",
  notYourself: "You can't change your own user here.",
  keyNotHeld: "You can't give or take away a permission you don't have yourself.",
  serverNotCovered: "You can only give or take away servers you have yourself.",
  unknownServer: "One of the servers isn't on this account.",
  editBody: 'Send either permissions and serverIds, or disabled.',
} as const;

export const USERNAME_PATTERN = /^[a-z0-9_.-]{3,32}$/;

/** A user as the App Permissions list shows it; the owner's rights read "all". */
export function accountUserView(user: User) {
  return {
    id: user.id,
    username: user.username,
    owner: user.owner,
    permissions: user.owner ? ('all' as const) : [...user.permissions],
    serverIds: user.serverIds === null ? null : [...user.serverIds],
    disabled: user.disabled,
  };
}

const scopeBody = {
  permissions: listOf(oneOf(PERMISSION_KEYS), PERMISSION_KEYS.length * 2),
  serverIds: nullable(listOf(text({ min: 1, max: 64 }), 1000)),
};

function requireManager(auth: AccountAuth): void {
  if (!hasPermission(auth.user, 'users.manage')) throw notAllowed(USER_TEXTS.noKey);
}

/** Keys and servers in one order without repeats, so stored lists compare plainly. */
function normalKeys(keys: readonly PermissionKey[]): PermissionKey[] {
  return PERMISSION_KEYS.filter((key) => keys.includes(key));
}

function normalServers(ids: readonly string[] | null): string[] | null {
  return ids === null ? null : [...new Set(ids)];
}

/**
 * A user gives no more than they have: every key whose holding changes must be one of theirs, and a user limited to
 * some servers neither widens nor narrows a scope to all servers, and only adds or removes servers they cover.
 */
function checkGrant(
  manager: User,
  before: { permissions: readonly PermissionKey[]; serverIds: readonly string[] | null },
  after: { permissions: readonly PermissionKey[]; serverIds: readonly string[] | null },
): void {
  for (const key of PERMISSION_KEYS) {
    const changes = before.permissions.includes(key) !== after.permissions.includes(key);
    if (changes && !manager.owner && !manager.permissions.includes(key)) throw notAllowed(USER_TEXTS.keyNotHeld);
  }
  if (manager.serverIds === null) return;
  const covered = new Set(manager.serverIds);
  if ((before.serverIds === null) !== (after.serverIds === null)) throw notAllowed(USER_TEXTS.serverNotCovered);
  if (before.serverIds === null || after.serverIds === null) return;
  const was = new Set(before.serverIds);
  const now = new Set(after.serverIds);
  for (const id of new Set([...was, ...now])) {
    if (was.has(id) !== now.has(id) && !covered.has(id)) throw notAllowed(USER_TEXTS.serverNotCovered);
  }
}

/**
 * The account's users: listed and changed by the owner and users with `users.manage`, new tokens by the owner only.
 * A new token, turning off and removal end the user's sessions at once, live feeds included.
 */
export function registerUserRoutes(router: Router, deps: Deps): void {
  const { store, clock, hub } = deps;

  const usersOf = (accountId: string) => [...store.users.values()].filter((user) => user.accountId === accountId);

  const checkServers = (accountId: string, ids: readonly string[] | null) => {
    if (ids === null) return;
    for (const id of ids) if (store.servers.get(id)?.accountId !== accountId) throw badRequest(USER_TEXTS.unknownServer);
  };

  /** Another, non-owner user of the caller's account. */
  const targetOf = (auth: AccountAuth, id: string): User => {
    const user = store.users.get(id);
    if (!user || user.accountId !== auth.account.id) throw notFound(USER_TEXTS.noSuchUser);
    if (user.owner) throw notAllowed(USER_TEXTS.notTheOwner);
    if (user.id === auth.user.id) throw notAllowed(USER_TEXTS.notYourself);
    return user;
  };

  const audit = (auth: AccountAuth, action: string, detail: string) =>
    store.history.addAudit({ accountId: auth.account.id, at: clock.now(), by: auth.user.username, action, detail });

  router.get(
    '/account/users',
    withAccount(deps, (_ctx, auth) => {
      requireManager(auth);
      // The owner first, then the others in the order they were added.
      const users = usersOf(auth.account.id).sort((a, b) => Number(b.owner) - Number(a.owner));
      const versions = store.versions.versionsOf(auth.account.id, 'user');
      return ok(users.map((user) => ({ ...accountUserView(user), version: versions.get(user.id) ?? FIRST_VERSION })));
    }),
  );

  router.post(
    '/account/users',
    withAccount(deps, async (ctx, auth) => {
      requireManager(auth);
      const input = checkBody(await ctx.body(), { username: text({ trim: true, max: 64 }), ...scopeBody });
      if (!USERNAME_PATTERN.test(input.username)) throw badRequest(USER_TEXTS.badName);
      if (store.userByName(input.username)) throw conflict(USER_TEXTS.nameTaken);
      const extra = usersOf(auth.account.id).filter((user) => !user.owner).length;
      if (extra >= auth.account.maxUsers) throw notAllowed(USER_TEXTS.planLimit);
      const permissions = normalKeys(input.permissions);
      const serverIds = normalServers(input.serverIds);
      checkServers(auth.account.id, serverIds);
      checkGrant(auth.user, { permissions: [], serverIds: auth.user.serverIds === null ? null : [] }, { permissions, serverIds });
      const token = newToken(USER_TOKEN_PREFIX);
      const user = store.transaction(() => {
        const made: User = {
          id: store.newId('usr'),
          username: input.username,
          accountId: auth.account.id,
          admin: false,
          owner: false,
          permissions,
          serverIds,
          disabled: false,
          tokenHash: hashToken(token),
          knownDevices: new Set(),
        };
        store.saveUser(made);
        audit(auth, 'user.add', `Added ${made.username}`);
        return made;
      });
      return ok({ user: { ...accountUserView(user), version: FIRST_VERSION }, token });
    }),
  );

  router.patch(
    '/account/users/:id',
    withAccount(deps, async (ctx, auth) => {
      requireManager(auth);
      // The body first: the user is looked up and written only once it has arrived, so a user removed meanwhile
      // stays removed (and their old token keeps failing).
      const body = await ctx.body();
      const user = targetOf(auth, ctx.params.id ?? '');
      const input = checkBody(body, {
        permissions: optional(scopeBody.permissions),
        serverIds: optional(scopeBody.serverIds),
        disabled: optional(bool),
      });
      const versioned = { accountId: auth.account.id, kind: 'user', id: user.id } as const;
      const named = namedVersion(ctx, body);
      const save = (change: Pick<User, 'permissions' | 'serverIds' | 'disabled'>, detail: string) =>
        saveVersioned(store, versioned, named, () => {
          if (!store.updateUser({ ...user, ...change })) throw notFound(USER_TEXTS.noSuchUser);
          audit(auth, 'user.edit', detail);
        }).version;
      if (input.disabled !== undefined) {
        if (input.permissions !== undefined || input.serverIds !== undefined) throw badRequest(USER_TEXTS.editBody);
        const disabled = input.disabled;
        if (user.disabled === disabled) return ok({ ...accountUserView(user), version: requireCurrentVersion(store, versioned, named) });
        const version = save({ permissions: user.permissions, serverIds: user.serverIds, disabled }, `${disabled ? 'Turned off' : 'Turned on'} ${user.username}`);
        // A turned-off user's open feeds close now, not at their next request.
        hub.recheck();
        return ok({ ...accountUserView(user), version });
      }
      if (input.permissions === undefined || input.serverIds === undefined) throw badRequest(USER_TEXTS.editBody);
      const permissions = normalKeys(input.permissions);
      const serverIds = normalServers(input.serverIds);
      checkServers(auth.account.id, serverIds);
      checkGrant(auth.user, user, { permissions, serverIds });
      const version = save({ permissions, serverIds, disabled: user.disabled }, `Changed what ${user.username} can do`);
      return ok({ ...accountUserView(user), version });
    }),
  );

  router.post(
    '/account/users/:id/token',
    withAccount(deps, (ctx, auth) => {
      if (!auth.user.owner) throw notAllowed(USER_TEXTS.ownerOnly);
      const user = targetOf(auth, ctx.params.id ?? '');
      const token = newToken(USER_TOKEN_PREFIX);
      store.transaction(() => {
        user.tokenHash = hashToken(token);
        store.saveUser(user);
        revokeSessionsOfUser(store, user.id);
        audit(auth, 'user.token', `New token for ${user.username}`);
      });
      hub.recheck();
      return ok({ token });
    }),
  );

  router.delete(
    '/account/users/:id',
    withAccount(deps, (ctx, auth) => {
      requireManager(auth);
      const user = targetOf(auth, ctx.params.id ?? '');
      const ended = store.transaction(() => {
        const sessions = store.userRecords.remove(user.id);
        store.versions.drop(auth.account.id, 'user', user.id);
        audit(auth, 'user.delete', `Removed ${user.username}`);
        return sessions;
      });
      for (const sessionId of ended) hub.endSession(sessionId, 'revoked');
      return noContent();
    }),
  );
}
