import { readFileSync } from 'node:fs';
import { HttpError } from '../http/errors.ts';
import { bool, integer, listOf, nullable, objectOf, text, type Check } from '../http/validate.ts';
import { SAVED_STATE_VERSION, type SavedSession, type SavedState } from './saved-state.ts';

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

const anything: Check<unknown> = (value) => value;

const savedStateShape = objectOf({
  version: integer(0, Number.MAX_SAFE_INTEGER),
  clockOffsetMs: integer(0, MAX_OFFSET_MS),
  users: listOf(objectOf({ id, disabled: bool }), 10_000),
  accounts: listOf(objectOf({ id, disabled: bool, planEndsAt: nullable(time) }), 10_000),
  // Checked one by one below: a session that does not pass is skipped, not the whole file.
  sessions: listOf(anything, 100_000),
});

const sessionShape = objectOf({
  id,
  userId: id,
  createdAt: time,
  expiresAt: time,
  revoked: bool,
  // The old writer let a session pile up any number of retired tokens; they are trimmed when taken over.
  tokens: listOf(objectOf({ hash: matching(/^[0-9a-f]{64}$/, 'a SHA-256 hash in hex'), retiredAt: nullable(time) }), 1_000_000),
});

/** A state file as read: its sessions that passed the checks, and what was wrong with those that did not. */
export interface ParsedState {
  readonly state: SavedState;
  readonly skipped: readonly string[];
}

function messageOf(error: unknown): string {
  if (error instanceof HttpError) return error.message.replace(/\.$/, '');
  return error instanceof Error ? error.message : String(error);
}

/** Checks the text of a state file; throws an Error whose message says what is wrong with it as a whole. */
export function parseSavedState(content: string): ParsedState {
  let parsed: unknown;
  try {
    parsed = JSON.parse(content) as unknown;
  } catch {
    throw new Error('it is not valid JSON');
  }
  const version = typeof parsed === 'object' && parsed !== null ? (parsed as { version?: unknown }).version : undefined;
  if (version !== SAVED_STATE_VERSION) throw new Error(`it is not a version ${SAVED_STATE_VERSION} state file`);
  let whole: ReturnType<typeof savedStateShape>;
  try {
    // The request-body checks name the field that is wrong, which is what a broken file's report needs too.
    whole = savedStateShape(parsed, 'state');
  } catch (error) {
    throw new Error(messageOf(error));
  }
  const sessions: SavedSession[] = [];
  const skipped: string[] = [];
  whole.sessions.forEach((session, index) => {
    try {
      sessions.push(sessionShape(session, `state.sessions[${index}]`));
    } catch (error) {
      skipped.push(messageOf(error));
    }
  });
  return { state: { ...whole, sessions }, skipped };
}

export type StateFileRead =
  | { readonly kind: 'missing' }
  | { readonly kind: 'loaded'; readonly state: SavedState; readonly skipped: readonly string[] }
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
    return { kind: 'loaded', ...parseSavedState(content) };
  } catch (error) {
    return { kind: 'unusable', reason: error instanceof Error ? error.message : String(error) };
  }
}
