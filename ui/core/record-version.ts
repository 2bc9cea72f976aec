import { RequestError } from './request.ts';

/** The `version` a record was read with, when the service gives one. */
export function versionOf(record: unknown): number | undefined {
  if (typeof record !== 'object' || record === null || !('version' in record)) return undefined;
  return typeof record.version === 'number' && Number.isInteger(record.version) ? record.version : undefined;
}

/**
 * `record` carrying `version` in place of its own, or added where a screen's normalising dropped it (the copy keeps
 * the one it was loaded with, and a copy without it would never compare equal to the saved value).
 */
export function withVersion<T>(record: T, version: number | undefined): T {
  if (version === undefined || typeof record !== 'object' || record === null) return record;
  return { ...record, version };
}

/**
 * A refusal that may mean the record was saved elsewhere since it was read (409 to a change that named its version).
 * The same status also answers other clashes (a name already taken), so a newer version read afterwards decides.
 */
export function mayBeStale(failure: unknown, version: number | undefined): boolean {
  return version !== undefined && failure instanceof RequestError && failure.status === 409;
}
