import { withOperator, type AuthContext } from '../auth/guard.ts';
import { PERMISSION_KEYS } from '../auth/permissions.ts';
import { revokeSessionsOfUser } from '../auth/sessions.ts';
import { USER_TOKEN_PREFIX, hashToken, newToken } from '../auth/tokens.ts';
import { isoOrNull } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, notAllowed, notFound } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, integer, isoTime, nullable, optional, text } from '../http/validate.ts';
import type { Account, Millis, Store, User } from '../store.ts';
import { USERNAME_PATTERN, USER_TEXTS } from './users.ts';

const DAY_MS = 24 * 3_600_000;
export const DEFAULT_PLAN = 'basic';
/** The lengths "+ days" offers. */
export const EXTEND_DAYS = [7, 30, 90] as const;

export const ADMIN_ACCOUNT_TEXTS = {
  noSuchAccount: 'There is no such account.',
  noSuchUser: 'There is no such customer user.',
  ownerGoesWithAccount: "The owner can't be turned off alone; turn the whole account off instead.",
  noEndToExtend: 'This plan has no end to lengthen. Set an end date instead.',
  editBody: 'Send either expiresAt; or name, plan, maxInstances and maxUsers; or disabled.',
  badDays: 'days must be 7, 30 or 90.',
} as const;

/** Whole days until the plan ends, counted up so a plan ending later today still has a day; 0 once it has ended. */
export function daysLeft(planEndsAt: Millis | null, now: Millis): number | null {
  if (planEndsAt === null) return null;
  return Math.max(0, Math.ceil((planEndsAt - now) / DAY_MS));
}

export function accountRecord(account: Account, owner: string | null, instancesUsed: number, now: Millis) {
  return {
    id: account.id,
    name: account.name,
    owner,
    plan: account.plan,
    expiresAt: isoOrNull(account.planEndsAt),
    daysLeft: daysLeft(account.planEndsAt, now),
    instancesUsed,
    maxInstances: account.maxInstances,
    maxUsers: account.maxUsers,
    disabled: account.disabled,
  };
}

/** Every customer account as the operators' list shows it, with its owner's name and its bot count. */
function accountRecords(store: Store, now: Millis) {
  const owners = new Map<string, string>();
  for (const user of store.users.values()) if (user.owner && user.accountId !== null) owners.set(user.accountId, user.username);
  const bots = new Map<string, number>();
  for (const bot of store.bots.values()) if (bot.accountId !== null) bots.set(bot.accountId, (bots.get(bot.accountId) ?? 0) + 1);
  return [...store.accounts.values()].map((account) => accountRecord(account, owners.get(account.id) ?? null, bots.get(account.id) ?? 0, now));
}

const profileFields = {
  name: text({ trim: true, min: 1, max: 64 }),
  plan: text({ trim: true, max: 32 }),
  maxInstances: integer(0, 10_000),
  maxUsers: integer(0, 1_000),
};

const newAccountBody = {
  ...profileFields,
  owner: text({ trim: true, max: 64 }),
  days: nullable(integer(1, 36_500)),
};

const editBody = {
  expiresAt: optional(nullable(isoTime)),
  name: optional(profileFields.name),
  plan: optional(profileFields.plan),
  maxInstances: optional(profileFields.maxInstances),
  maxUsers: optional(profileFields.maxUsers),
  disabled: optional(bool),
};

/**
 * The operators' account management: every customer account with its plan, limits and on/off, its users' tokens
 * and on/off, and new accounts with the owner's first token (shown once, kept only as a hash). Every change is
 * recorded in the account's history. A turned-off account or an ended plan refuses its people at their next request
 * and closes their live feeds at once, with the reason the app shows.
 */
export function registerAdminAccountRoutes(router: Router, deps: Deps): void {
  const { store, clock, hub } = deps;

  const accountOf = (id: string | undefined): Account => {
    const account = store.accounts.get(id ?? '');
    if (!account) throw notFound(ADMIN_ACCOUNT_TEXTS.noSuchAccount);
    return account;
  };

  const customerUserOf = (id: string | undefined): User & { accountId: string } => {
    const user = store.users.get(id ?? '');
    if (!user || user.accountId === null) throw notFound(ADMIN_ACCOUNT_TEXTS.noSuchUser);
    return user as User & { accountId: string };
  };

  const recordOf = (account: Account) => {
    const owner = store.ownerOf(account.id);
    return accountRecord(account, owner?.username ?? null, store.botsOf(account.id).length, clock.now());
  };

  const audit = (auth: AuthContext, accountId: string, action: string, detail: string) =>
    store.history.addAudit({ accountId, at: clock.now(), by: auth.user.username, action, detail });

  router.get(
    '/admin/accounts',
    withOperator(deps, () => ok(accountRecords(store, clock.now()))),
  );

  router.post(
    '/admin/accounts',
    withOperator(deps, async (ctx, auth) => {
      const input = checkBody(await ctx.body(), newAccountBody);
      if (!USERNAME_PATTERN.test(input.owner)) throw badRequest(USER_TEXTS.badName);
      if (store.userByName(input.owner)) throw conflict(USER_TEXTS.nameTaken);
      const now = clock.now();
      const token = newToken(USER_TOKEN_PREFIX);
      const account = store.transaction(() => {
        const made: Account = {
          id: store.newId('acc'),
          name: input.name,
          plan: input.plan || DEFAULT_PLAN,
          planEndsAt: input.days === null ? null : now + input.days * DAY_MS,
          maxInstances: input.maxInstances,
          maxUsers: input.maxUsers,
          disabled: false,
          crashesHourly: new Array<number | null>(24).fill(null),
          uptimeDaily: new Array<number | null>(7).fill(null),
        };
        store.saveAccount(made);
        store.saveUser({
          id: store.newId('usr'),
          username: input.owner,
          accountId: made.id,
          admin: false,
          owner: true,
          permissions: [...PERMISSION_KEYS],
          serverIds: null,
          disabled: false,
          tokenHash: hashToken(token),
          knownDevices: new Set(),
        });
        audit(auth, made.id, 'account.add', `Made ${made.name} for ${input.owner}`);
        return made;
      });
      return ok({ account: recordOf(account), owner: input.owner, token });
    }),
  );

  router.get(
    '/admin/accounts/:id/users',
    withOperator(deps, (ctx) => {
      const account = accountOf(ctx.params.id);
      const users = [...store.users.values()].filter((user) => user.accountId === account.id);
      // The owner first, then the others in the order they were added.
      users.sort((a, b) => Number(b.owner) - Number(a.owner));
      return ok(users.map((user) => ({ id: user.id, username: user.username, owner: user.owner, disabled: user.disabled })));
    }),
  );

  router.post(
    '/admin/accounts/:id/extend',
    withOperator(deps, async (ctx, auth) => {
      const account = accountOf(ctx.params.id);
      const { days } = checkBody(await ctx.body(), { days: integer(1, 90) });
      if (!(EXTEND_DAYS as readonly number[]).includes(days)) throw badRequest(ADMIN_ACCOUNT_TEXTS.badDays);
      if (account.planEndsAt === null) throw conflict(ADMIN_ACCOUNT_TEXTS.noEndToExtend);
      // An ended plan starts again from today: days added to a past end would leave it ended.
      const from = Math.max(account.planEndsAt, clock.now());
      store.transaction(() => {
        account.planEndsAt = from + days * DAY_MS;
        store.saveAccount(account);
        audit(auth, account.id, 'account.extend', `Added ${days} days to the plan`);
      });
      hub.recheck();
      return ok(recordOf(account));
    }),
  );

  router.patch(
    '/admin/accounts/:id',
    withOperator(deps, async (ctx, auth) => {
      // The body first: the account is looked up and written only once it has arrived, so one deleted meanwhile
      // stays deleted.
      const input = checkBody(await ctx.body(), editBody);
      const account = accountOf(ctx.params.id);
      const profile = [input.name, input.plan, input.maxInstances, input.maxUsers];
      const forms = [input.expiresAt !== undefined, profile.some((field) => field !== undefined), input.disabled !== undefined];
      if (forms.filter(Boolean).length !== 1) throw badRequest(ADMIN_ACCOUNT_TEXTS.editBody);

      if (input.expiresAt !== undefined) {
        const end = input.expiresAt;
        if (end !== account.planEndsAt) {
          store.transaction(() => {
            account.planEndsAt = end;
            store.saveAccount(account);
            audit(auth, account.id, 'account.edit', end === null ? 'Plan has no end now' : `Plan ends ${new Date(end).toISOString().slice(0, 16).replace('T', ' ')} UTC`);
          });
          hub.recheck();
        }
      } else if (input.disabled !== undefined) {
        const disabled = input.disabled;
        if (disabled !== account.disabled) {
          store.transaction(() => {
            account.disabled = disabled;
            store.saveAccount(account);
            // Its sessions answered "account disabled" while it was off; they stay ended, so turning the account
            // back on never revives a sign-in someone kept.
            if (!disabled) for (const user of store.users.values()) if (user.accountId === account.id) revokeSessionsOfUser(store, user.id);
            audit(auth, account.id, 'account.edit', disabled ? 'Turned the account off' : 'Turned the account on');
          });
          hub.recheck();
        }
      } else {
        if (profile.some((field) => field === undefined)) throw badRequest(ADMIN_ACCOUNT_TEXTS.editBody);
        const next = {
          name: input.name as string,
          plan: (input.plan as string) || DEFAULT_PLAN,
          maxInstances: input.maxInstances as number,
          maxUsers: input.maxUsers as number,
        };
        const changed = (Object.keys(next) as (keyof typeof next)[]).filter((key) => account[key] !== next[key]);
        if (changed.length > 0) {
          store.transaction(() => {
            Object.assign(account, next);
            store.saveAccount(account);
            audit(auth, account.id, 'account.edit', `Changed ${changed.join(', ')}`);
          });
        }
      }
      return ok(recordOf(account));
    }),
  );

  router.post(
    '/admin/users/:id/token',
    withOperator(deps, (ctx, auth) => {
      const user = customerUserOf(ctx.params.id);
      const token = newToken(USER_TOKEN_PREFIX);
      store.transaction(() => {
        user.tokenHash = hashToken(token);
        store.saveUser(user);
        revokeSessionsOfUser(store, user.id);
        audit(auth, user.accountId, 'user.token', `New token for ${user.username}`);
      });
      hub.recheck();
      return ok({ token });
    }),
  );

  router.patch(
    '/admin/users/:id',
    withOperator(deps, async (ctx, auth) => {
      // The body first: the user is looked up and written only once it has arrived, so one removed meanwhile stays
      // removed (and their old token keeps failing).
      const { disabled } = checkBody(await ctx.body(), { disabled: bool });
      const user = customerUserOf(ctx.params.id);
      if (user.owner) throw notAllowed(ADMIN_ACCOUNT_TEXTS.ownerGoesWithAccount);
      if (user.disabled !== disabled) {
        store.transaction(() => {
          if (!store.updateUser({ ...user, disabled })) throw notFound(ADMIN_ACCOUNT_TEXTS.noSuchUser);
          audit(auth, user.accountId, 'user.edit', `${disabled ? 'Turned off' : 'Turned on'} ${user.username}`);
        });
        hub.recheck();
      }
      return ok({ id: user.id, username: user.username, owner: user.owner, disabled: user.disabled });
    }),
  );
}
