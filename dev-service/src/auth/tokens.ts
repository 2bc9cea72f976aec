import { createHash, createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

/** User tokens start with this; the sign-in form shows it as the token field's placeholder. */
export const USER_TOKEN_PREFIX = 'fwu_';
/** Session tokens get their own prefix so the two kinds are never confused in a report. */
export const SESSION_TOKEN_PREFIX = 'fws_';

/**
 * A new secret: the prefix and 32 random bytes in base64url. Its letters, digits, "-" and "_" are all valid in
 * a WebSocket subprotocol, where the session token travels ("session.{token}").
 */
export function newToken(prefix: string): string {
  return prefix + randomBytes(32).toString('base64url');
}

/**
 * A secret that the same key and name always give again: the prefix and HMAC-SHA256(key, name) in base64url, so
 * it is as long as, and travels like, a token from `newToken`.
 */
export function derivedToken(prefix: string, key: string, name: string): string {
  return prefix + createHmac('sha256', key).update(name, 'utf8').digest('base64url');
}

/** Only this hash of a token is kept; the token itself is shown once and forgotten. */
export function hashToken(token: string): Buffer {
  return createHash('sha256').update(token, 'utf8').digest();
}

export function tokenKey(token: string): string {
  return hashToken(token).toString('hex');
}

/** Constant-time check of a token against a stored hash; hashing first makes the lengths equal. */
export function tokenMatches(token: string, storedHash: Buffer): boolean {
  const given = hashToken(token);
  return given.length === storedHash.length && timingSafeEqual(given, storedHash);
}
