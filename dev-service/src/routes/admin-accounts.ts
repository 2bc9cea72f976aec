import { withOperator } from '../auth/guard.ts';
import { isoOrNull } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import type { Account, Millis, Store } from '../store.ts';

const DAY_MS = 24 * 3_600_000;

/** Whole days until the plan ends, counted up so a plan ending later today still has a day; 0 once it has ended. */
export function daysLeft(planEndsAt: Millis | null, now: Millis): number | null {
  if (planEndsAt === null) return null;
  return Math.max(0, Math.ceil((planEndsAt - now) / DAY_MS));
}

/** Every customer account as the operators' list shows it, with its owner's name and its bot count. */
function accountRecords(store: Store, now: Millis) {
  const owners = new Map<string, string>();
  for (const user of store.users.values()) if (user.owner && user.accountId !== null) owners.set(user.accountId, user.username);
  const bots = new Map<string, number>();
  for (const bot of store.bots.values()) if (bot.accountId !== null) bots.set(bot.accountId, (bots.get(bot.accountId) ?? 0) + 1);
  return [...store.accounts.values()].map((account) => accountRecord(account, owners.get(account.id) ?? null, bots.get(account.id) ?? 0, now));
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

/** The operators' account management: every customer account, its plan, limits and on/off, and its users. */
export function registerAdminAccountRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;

  router.get(
    '/admin/accounts',
    withOperator(deps, () => ok(accountRecords(store, clock.now()))),
  );
}
