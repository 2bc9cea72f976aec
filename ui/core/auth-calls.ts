// Sign-in, refresh and sign-out go straight to the service: a refusal here never ends the session by itself.

import { isSession, type Session } from './session-record.ts';

export interface SignInRequest {
  username: string;
  token: string;
  deviceId: string | null;
  deviceName: string | null;
}

/** A refused sign-in: the service's text (or "login failed ({status})") and the status. */
export class SignInError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'SignInError';
    this.status = status;
  }
}

async function errorText(response: Response): Promise<string | null> {
  try {
    const body = JSON.parse(await response.text()) as unknown;
    if (typeof body === 'object' && body !== null && 'error' in body && typeof body.error === 'string') {
      return body.error || null;
    }
  } catch {
    // An unreadable body counts as empty.
  }
  return null;
}

export async function postSignIn(base: string, attempt: SignInRequest): Promise<Session> {
  const body: Record<string, string> = { username: attempt.username, token: attempt.token };
  if (attempt.deviceId) body.deviceId = attempt.deviceId;
  if (attempt.deviceName) body.deviceName = attempt.deviceName;
  const response = await fetch(`${base}/auth/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) {
    throw new SignInError((await errorText(response)) ?? `login failed (${response.status})`, response.status);
  }
  const answer = JSON.parse(await response.text()) as unknown;
  // An answer without a usable session would break every screen; treat it as a failed sign-in.
  if (!isSession(answer)) throw new SignInError(`login failed (${response.status})`, response.status);
  return answer;
}

/** A new session for the token, or null when the service refused or could not be reached. */
export async function postRefresh(base: string, token: string): Promise<Session | null> {
  try {
    const response = await fetch(`${base}/auth/refresh`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}` },
    });
    if (!response.ok) return null;
    const answer = JSON.parse(await response.text()) as unknown;
    return isSession(answer) ? answer : null;
  } catch {
    return null;
  }
}

/** Tells the service the token is done with; nobody waits for it and failures do not matter. */
export function postLogout(base: string, token: string): void {
  fetch(`${base}/auth/logout`, { method: 'POST', headers: { authorization: `Bearer ${token}` } }).catch(() => undefined);
}
