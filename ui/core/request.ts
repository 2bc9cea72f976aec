import { serviceBaseUrl } from './service-address.ts';
import type { Session } from './session-record.ts';
import { forceSignOut, isSignOutReason } from './sign-out.ts';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** A refusal from the service; `message` is the text to show, `status` the HTTP status. */
export class RequestError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'RequestError';
    this.status = status;
  }
}

function errorField(body: unknown): string | null {
  if (typeof body !== 'object' || body === null || !('error' in body)) return null;
  return typeof body.error === 'string' && body.error !== '' ? body.error : null;
}

async function readJsonOrEmpty(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text()) as unknown;
  } catch {
    return {};
  }
}

export interface RequestOptions {
  /** Aborting it abandons the call: it then fails with an abort error (see `isAbortError`), never a shown error. */
  signal?: AbortSignal;
  /** The record's version the change was made from: an older one than the service holds is refused (409). */
  version?: number;
}

/** Whether a failure is the abort of a call that was no longer wanted; such failures are never shown. */
export function isAbortError(failure: unknown): boolean {
  return typeof failure === 'object' && failure !== null && 'name' in failure && failure.name === 'AbortError';
}

/** The text a failure shows as. */
export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * The one REST call of the UI. `path` starts with "/" and carries its own (already encoded) query. A body, null
 * included, is sent as JSON; leave it out (undefined) to send none. Resolves with the decoded answer, or undefined
 * for 204. Fails with the service's `error` text or "{method} {path} failed ({status})"; a refused token (401, or
 * 403 with a sign-out reason) ends the session first. Transport failures keep the session and their own text.
 * Build `path` with `servicePath`/`withQuery` (service-path.ts), never by gluing ids or search text in.
 */
export async function request<T = unknown>(
  session: Session,
  method: HttpMethod,
  path: string,
  body?: unknown,
  options: RequestOptions = {},
): Promise<T | undefined> {
  const headers: Record<string, string> = { authorization: `Bearer ${session.session}` };
  const init: RequestInit = { method, headers };
  if (options.signal) init.signal = options.signal;
  if (options.version !== undefined) headers['if-match'] = `"${options.version}"`;
  if (body !== undefined) {
    headers['content-type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await fetch(`${serviceBaseUrl}${path}`, init);
  if (response.status === 204) return undefined;
  if (response.ok) return JSON.parse(await response.text()) as T;

  const failure = await readJsonOrEmpty(response);
  const error = errorField(failure);
  if (response.status === 401 || (response.status === 403 && isSignOutReason(error))) forceSignOut(error);
  // Abandoned while its error body was read: nobody waits for the text any more.
  options.signal?.throwIfAborted();
  throw new RequestError(error ?? `${method} ${path} failed (${response.status})`, response.status);
}
