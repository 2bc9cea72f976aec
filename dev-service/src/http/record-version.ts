import type { Store } from '../store.ts';
import type { VersionedKind } from '../store/record-versions.ts';
import { badRequest, conflict } from './errors.ts';
import type { RequestContext } from './router.ts';

/** Answered (409) to a save made from an older version than the one stored; the same text on every screen. */
export const STALE_VERSION_TEXT = 'Someone else changed this since you opened it. Load the newer version, then make your changes again.';

const MAX_VERSION = 2 ** 31;
const IF_MATCH = /^\s*(?:W\/)?"?(\d{1,10})"?\s*$/;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The version a save was made from, when it names one: the body's `version` or the `If-Match` header (`"3"` or
 * `3`). null when it names none (`If-Match: *` included): such a save goes ahead as before, for peers and scripts.
 */
export function namedVersion(ctx: RequestContext, body: unknown): number | null {
  if (isRecord(body) && body.version !== undefined && body.version !== null) {
    const version = body.version;
    if (typeof version !== 'number' || !Number.isInteger(version) || version < 1 || version > MAX_VERSION) {
      throw badRequest(`version must be a whole number from 1 to ${MAX_VERSION}.`);
    }
    return version;
  }
  const header = ctx.req.headers['if-match'];
  if (header === undefined || header.trim() === '*') return null;
  const match = IF_MATCH.exec(header);
  const version = match ? Number(match[1]) : Number.NaN;
  if (!(version >= 1 && version <= MAX_VERSION)) throw badRequest('If-Match must name a version, such as "3".');
  return version;
}

/** The body without its `version`, for records kept as sent: the version is never part of the data. */
export function withoutVersion(body: unknown): unknown {
  if (!isRecord(body) || !('version' in body)) return body;
  const { version: _version, ...rest } = body;
  void _version;
  return rest;
}

/** Which record a save is of. */
export interface VersionedRecord {
  readonly accountId: string;
  readonly kind: VersionedKind;
  readonly id: string;
}

/** The stored version of the record; refused with 409 when the save names another one. */
export function requireCurrentVersion(store: Store, record: VersionedRecord, named: number | null): number {
  const current = store.versions.versionOf(record.accountId, record.kind, record.id);
  if (named !== null && named !== current) throw conflict(STALE_VERSION_TEXT);
  return current;
}

/**
 * Saves a record a screen edits whole, in one transaction: refused with 409 when the save names an older version
 * than the stored one, else `write` runs (it throws to refuse, e.g. a record that no longer exists) and the version
 * goes up by one. Answers what `write` answered and the new version.
 */
export function saveVersioned<T>(store: Store, record: VersionedRecord, named: number | null, write: () => T): { result: T; version: number } {
  return store.transaction(() => {
    requireCurrentVersion(store, record, named);
    const result = write();
    return { result, version: store.versions.bump(record.accountId, record.kind, record.id) };
  });
}
