import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { HttpError } from '../http/errors.ts';
import { bool, integer, listOf, nullable, objectOf, text, type Check } from '../http/validate.ts';
import { SAVED_STATE_VERSION, type SavedState } from './saved-state.ts';

/** Latest time a file may name (year 2100); anything later is not a time this service wrote. */
const MAX_TIME_MS = 4_102_444_800_000;
const MAX_OFFSET_MS = 100 * 365 * 24 * 60 * 60 * 1000;

function matching(pattern: RegExp, what: string): Check<string> {
  const asText = text({ min: 1, max: 64 });
  return (value, name) => {
    const result = asText(value, name);
    if (!pattern.test(result)) throw new HttpError(400, `${name} is not ${what}.`);
    return result;
  };
}

const id = matching(/^[a-z]+_[0-9a-z]{1,10}$/, 'an id');
const time = integer(0, MAX_TIME_MS);

const savedStateShape = objectOf({
  version: integer(0, Number.MAX_SAFE_INTEGER),
  clockOffsetMs: integer(0, MAX_OFFSET_MS),
  users: listOf(objectOf({ id, disabled: bool }), 10_000),
  accounts: listOf(objectOf({ id, disabled: bool, planEndsAt: nullable(time) }), 10_000),
  sessions: listOf(
    objectOf({
      id,
      userId: id,
      createdAt: time,
      expiresAt: time,
      revoked: bool,
      tokens: listOf(objectOf({ hash: matching(/^[0-9a-f]{64}$/, 'a SHA-256 hash in hex'), retiredAt: nullable(time) }), 1000),
    }),
    100_000,
  ),
});

/** Checks the text of a state file; throws an Error whose message says what is wrong with it. */
export function parseSavedState(content: string): SavedState {
  let parsed: unknown;
  try {
    parsed = JSON.parse(content) as unknown;
  } catch {
    throw new Error('it is not valid JSON');
  }
  const version = typeof parsed === 'object' && parsed !== null ? (parsed as { version?: unknown }).version : undefined;
  if (version !== SAVED_STATE_VERSION) throw new Error(`it is not a version ${SAVED_STATE_VERSION} state file`);
  try {
    // The request-body checks name the field that is wrong, which is what a broken file's report needs too.
    return savedStateShape(parsed, 'state');
  } catch (error) {
    if (error instanceof HttpError) throw new Error(error.message.replace(/\.$/, ''));
    throw error;
  }
}

export type StateFileRead =
  | { readonly kind: 'missing' }
  | { readonly kind: 'loaded'; readonly state: SavedState }
  | { readonly kind: 'unusable'; readonly reason: string };

export function readStateFile(file: string): StateFileRead {
  let content: string;
  try {
    content = readFileSync(file, 'utf8');
  } catch (error) {
    const code = (error as NodeJS.ErrnoException).code;
    if (code === 'ENOENT') return { kind: 'missing' };
    return { kind: 'unusable', reason: `it could not be read (${code ?? String(error)})` };
  }
  try {
    return { kind: 'loaded', state: parseSavedState(content) };
  } catch (error) {
    return { kind: 'unusable', reason: error instanceof Error ? error.message : String(error) };
  }
}

/**
 * Writes the file whole or not at all: the text goes to a temporary file next to it, which then replaces it, so
 * a stop halfway through a write never leaves half a file. Only its owner may read it (it holds session hashes).
 */
export function writeStateFile(file: string, content: string): void {
  const temporary = path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}.tmp`);
  mkdirSync(path.dirname(file), { recursive: true });
  try {
    // A fresh file of our own: a leftover, or a link someone placed under this name, is removed, never written through.
    rmSync(temporary, { force: true });
    const fd = openSync(temporary, 'wx', 0o600);
    try {
      writeFileSync(fd, content);
      // On disk before the rename, so a power cut cannot leave the new name on an empty file.
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temporary, file);
  } catch (error) {
    rmSync(temporary, { force: true });
    throw error;
  }
}
