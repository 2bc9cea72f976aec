import { iso, isoOrNull } from '../clock.ts';
import type { Account, Session, User } from '../store.ts';

/** The account as a signed-in user sees it in `me.account`. */
export function accountView(account: Account) {
  return {
    id: account.id,
    name: account.name,
    plan: account.plan,
    expiresAt: isoOrNull(account.planEndsAt),
    maxInstances: account.maxInstances,
    maxUsers: account.maxUsers,
  };
}

export function userView(user: User) {
  return {
    id: user.id,
    username: user.username,
    admin: user.admin,
    owner: user.owner,
    permissions: [...user.permissions],
    serverIds: user.serverIds === null ? null : [...user.serverIds],
  };
}

/** The answer to sign-in and refresh, which the app keeps whole. */
export function sessionView(token: string, session: Session, user: User, account: Account | null) {
  return {
    session: token,
    expiresAt: iso(session.expiresAt),
    me: {
      user: userView(user),
      account: account ? accountView(account) : null,
    },
  };
}
