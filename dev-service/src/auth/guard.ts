import type { IncomingMessage } from 'node:http';
import type { Deps } from '../deps.ts';
import { API_KEY_PREFIX } from '../api/api-scopes.ts';
import { refusedAfterPause } from '../http/limits.ts';
import { HttpError, notAllowed, notFound } from '../http/errors.ts';
import type { Reply } from '../http/reply.ts';
import type { Handler, RequestContext } from '../http/router.ts';
import type { Account, Session, Store, User } from '../store.ts';
import type { AccountAuth, AuthContext } from './auth-context.ts';
import { lookupToken, sessionEndReason, type EndReason } from './sessions.ts';

export type { AccountAuth, AuthContext };

/** Tokens are base64url with a prefix; anything else cannot be ours. */
const BEARER = /^Bearer ([A-Za-z0-9_-]{1,200})$/i;

export function bearerToken(req: IncomingMessage): string | null {
  const header = req.headers.authorization;
  if (!header) return null;
  return BEARER.exec(header.trim())?.[1] ?? null;
}

export type SessionCheck =
  | { readonly kind: 'ok'; readonly session: Session; readonly user: User; readonly account: Account | null }
  | { readonly kind: 'unknown' }
  | { readonly kind: 'ended'; readonly session: Session; readonly reason: EndReason };

/** Checks a session token: unknown to the service, ended (and why), or good to use. */
export function checkSessionToken(store: Store, token: string, now: number): SessionCheck {
  const found = lookupToken(store, token, now);
  if (found.kind === 'unknown') return found;
  const reason = sessionEndReason(store, found.session, now);
  if (reason) return { kind: 'ended', session: found.session, reason };
  const user = store.users.get(found.session.userId) as User;
  const account = user.accountId === null ? null : (store.accounts.get(user.accountId) ?? null);
  return { kind: 'ok', session: found.session, user, account };
}

/**
 * The session of a request, or a refusal the app understands: 401 when there is no usable session ("expired"
 * when it ran out), 403 with the reason code when the user, account or plan is turned off.
 */
export function authenticate(deps: Deps, req: IncomingMessage): AuthContext {
  const token = bearerToken(req);
  if (token === null) throw new HttpError(401, 'sign in first', { 'www-authenticate': 'Bearer' });
  const check = checkSessionToken(deps.store, token, deps.clock.now());
  switch (check.kind) {
    case 'unknown':
      throw new HttpError(401, 'not signed in', { 'www-authenticate': 'Bearer' });
    case 'ended':
      if (check.reason === 'revoked' || check.reason === 'expired') {
        throw new HttpError(401, check.reason, { 'www-authenticate': 'Bearer' });
      }
      throw new HttpError(403, check.reason);
    case 'ok':
      return { token, session: check.session, user: check.user, account: check.account };
  }
}

type AuthedHandler<A> = (ctx: RequestContext, auth: A) => Reply | Promise<Reply>;

/** A handler for any signed-in user. */
export function withAuth(deps: Deps, handler: AuthedHandler<AuthContext>): Handler {
  return (ctx) => handler(ctx, authenticate(deps, ctx.req));
}

/** Answered (404) to a change whose account was deleted while its body was still arriving. */
export const ACCOUNT_GONE_TEXT = 'This account no longer exists.';

/**
 * The request with a body that is checked again once it has arrived: the account may have been deleted or the
 * session ended while it was on its way, and nothing may then be written for them.
 */
export function bodyAfterRecheck(ctx: RequestContext, recheck: () => void): RequestContext {
  return {
    ...ctx,
    body: async () => {
      const body = await ctx.body();
      recheck();
      return body;
    },
  };
}

/** A handler for the people of a customer account; operators have no account and are refused. */
export function withAccount(deps: Deps, handler: AuthedHandler<AccountAuth>): Handler {
  return (ctx) => {
    const auth = authenticate(deps, ctx.req);
    if (auth.account === null) throw notAllowed('This needs a customer account; operators use the operator console.');
    const accountId = auth.account.id;
    try {
      deps.changes.admit(ctx.req, auth.session.id, accountId);
    } catch (refusal) {
      return refusedAfterPause(refusal);
    }
    const recheck = () => {
      if (!deps.store.accounts.has(accountId)) throw notFound(ACCOUNT_GONE_TEXT);
      authenticate(deps, ctx.req);
    };
    return handler(bodyAfterRecheck(ctx, recheck), auth as AccountAuth);
  };
}

export const OPERATOR_ONLY_TEXT = 'This is for operators of the service only.';

/**
 * A handler for operators of the service: they see every customer, so everyone else is refused with 403, API keys
 * included (a key is never a session, and must not reach past its own account).
 */
export function withOperator(deps: Deps, handler: AuthedHandler<AuthContext>): Handler {
  return (ctx) => {
    if (bearerToken(ctx.req)?.startsWith(API_KEY_PREFIX)) throw notAllowed(OPERATOR_ONLY_TEXT);
    const auth = authenticate(deps, ctx.req);
    if (!auth.user.admin || auth.account !== null) throw notAllowed(OPERATOR_ONLY_TEXT);
    return handler(ctx, auth);
  };
}
