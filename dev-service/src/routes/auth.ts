import { authenticate, bearerToken } from '../auth/guard.ts';
import { issueSession, lookupToken, revokeSession, rotateSessionToken, userBlockReason } from '../auth/sessions.ts';
import { SignInPacing } from '../auth/sign-in-pacing.ts';
import { alertNewDevice } from '../auth/sign-in-alert.ts';
import { recordSignIn } from '../auth/sign-in-log.ts';
import { hashToken, tokenMatches } from '../auth/tokens.ts';
import type { Deps } from '../deps.ts';
import { HttpError, badRequest } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, nullable, optional, text } from '../http/validate.ts';
import { sessionView } from '../views/session.ts';

/** The app looks for this text to tell the user their user name or token is wrong. */
export const WRONG_SIGN_IN_TEXT = 'wrong username or token';

/** Why a correct user name and token are still refused; the app shows the text as it stands. */
const BLOCKED_SIGN_IN_TEXT = {
  'user disabled': 'Your user has been turned off. Ask your account owner.',
  'account disabled': 'This account has been turned off.',
  'plan expired': "This account's plan has ended.",
} as const;

/** Compared against when the user name is unknown, so an unknown name costs the same time as a wrong token. */
const NOBODY_HASH = hashToken('nobody');

const signInBody = {
  username: text({ trim: true, max: 64 }),
  token: text({ trim: true, max: 512 }),
  deviceId: optional(nullable(text({ trim: true, max: 128 }))),
  deviceName: optional(nullable(text({ trim: true, max: 128 }))),
};

/** Answered while an address or user name has to wait after too many failed sign-ins. */
export function pacedText(waitMs: number): string {
  const seconds = Math.ceil(waitMs / 1000);
  return `Too many failed sign-ins. Try again in ${seconds} second${seconds === 1 ? '' : 's'}.`;
}

/** Answered when a token that a refresh already replaced is used for another refresh. */
export const ALREADY_REFRESHED_TEXT = 'This sign-in was already refreshed. Use its new token.';

export function registerAuthRoutes(router: Router, deps: Deps): void {
  const { store, clock, hub, pacing } = deps;

  router.post('/auth/session', async (ctx) => {
    const input = checkBody(await ctx.body(), signInBody);
    if (input.username === '' || input.token === '') throw badRequest('Enter your username and token.');
    const now = clock.now();
    // Checked before the token: a guesser who has to wait learns nothing, not even whether the guess was right.
    const paceKeys = SignInPacing.keysOf(input.username, ctx.remoteAddress);
    const waitMs = pacing.waitMs(paceKeys, now);
    if (waitMs > 0) throw new HttpError(429, pacedText(waitMs), { 'retry-after': String(Math.ceil(waitMs / 1000)) });

    const user = store.userByName(input.username);
    const tokenOk = tokenMatches(input.token, user ? user.tokenHash : NOBODY_HASH) && user !== undefined;
    const deviceId = input.deviceId || null;
    const facts = {
      at: now,
      accountId: user?.accountId ?? null,
      username: input.username,
      deviceName: input.deviceName || null,
      deviceId,
      newDevice: user !== undefined && deviceId !== null && !user.knownDevices.has(deviceId),
      remoteAddress: ctx.remoteAddress,
    };
    if (!user || !tokenOk) {
      pacing.failed(paceKeys, now);
      recordSignIn(store, { ...facts, ok: false, reason: user ? 'wrong token' : 'unknown username' });
      throw new HttpError(401, WRONG_SIGN_IN_TEXT);
    }
    const blocked = userBlockReason(store, user, now);
    if (blocked) {
      recordSignIn(store, { ...facts, ok: false, reason: blocked });
      throw new HttpError(403, BLOCKED_SIGN_IN_TEXT[blocked]);
    }
    const { token, session, ended, attempt } = store.transaction(() => {
      const issued = issueSession(store, user, now);
      if (deviceId !== null) store.addKnownDevice(user, deviceId);
      return { ...issued, attempt: recordSignIn(store, { ...facts, ok: true, reason: null }) };
    });
    for (const sessionId of ended) hub.endSession(sessionId, 'revoked');
    alertNewDevice(deps, attempt, (line) => console.error(line));
    const account = user.accountId === null ? null : (store.accounts.get(user.accountId) ?? null);
    return ok(sessionView(token, session, user, account));
  });

  // A retired token may still carry requests during its grace, but it cannot mint further tokens: its refresh has
  // happened. 409 rather than 401, so a client that raced itself keeps the session it has.
  router.post('/auth/refresh', (ctx) => {
    const auth = authenticate(deps, ctx.req);
    const found = lookupToken(store, auth.token, clock.now());
    if (found.kind === 'found' && found.retired) throw new HttpError(409, ALREADY_REFRESHED_TEXT);
    const token = rotateSessionToken(store, auth.session, auth.token, clock.now());
    return ok(sessionView(token, auth.session, auth.user, auth.account));
  });

  // Signing out always works, also for a user who was turned off meanwhile.
  router.post('/auth/logout', (ctx) => {
    const token = bearerToken(ctx.req);
    const found = token === null ? null : lookupToken(store, token, clock.now());
    if (!found || found.kind === 'unknown') throw new HttpError(401, 'not signed in');
    revokeSession(store, found.session);
    hub.endSession(found.session.id, 'signed out');
    return noContent();
  });
}
