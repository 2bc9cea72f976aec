import { chmodSync, closeSync, existsSync, mkdirSync, openSync, renameSync } from 'node:fs';
import path from 'node:path';
import Database from 'better-sqlite3';
import { MIGRATIONS } from './migrations.ts';

export type SqliteDatabase = Database.Database;

/** Stands for a database kept in memory only (nothing outlives the process). */
export const IN_MEMORY = ':memory:';

/** The database cannot be used as it is; the message says why and what to do, in one line. */
export class StoreUnusableError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'StoreUnusableError';
  }
}

/** A database file and the files SQLite keeps beside it while it is open. */
function companions(file: string): string[] {
  return [file, `${file}-wal`, `${file}-shm`];
}

/**
 * Moves a database (and its journal) aside under a name with the time, so a reset never destroys it. Answers the
 * new name of the main file, or null when there was none.
 */
export function moveAside(file: string, now: Date = new Date()): string | null {
  if (!existsSync(file)) return null;
  const stamp = now.toISOString().replace(/[:.]/g, '-');
  const target = `${file}.set-aside-${stamp}`;
  for (const [from, to] of companions(file).map((name, i) => [name, companions(target)[i] as string] as const)) {
    if (existsSync(from)) renameSync(from, to);
  }
  return target;
}

/** Refuses a layout this service does not know, before anything is written to the file. */
function checkKnownLayout(db: SqliteDatabase): void {
  const version = db.pragma('user_version', { simple: true }) as number;
  if (version > MIGRATIONS.length) {
    throw new StoreUnusableError(
      `it was written by a newer version of the service (layout ${version}, this one knows up to ${MIGRATIONS.length})`,
    );
  }
}

function migrate(db: SqliteDatabase): void {
  const version = db.pragma('user_version', { simple: true }) as number;
  for (let step = version; step < MIGRATIONS.length; step += 1) {
    db.transaction(() => {
      db.exec(MIGRATIONS[step] as string);
      db.pragma(`user_version = ${step + 1}`);
    }).immediate();
  }
}

/** Runs SQLite's own check of the file; throws when it reports damage. */
function checkIntact(db: SqliteDatabase): void {
  const rows = db.pragma('quick_check') as { quick_check: string }[];
  const problems = rows.map((row) => row.quick_check).filter((line) => line !== 'ok');
  if (problems.length > 0) throw new StoreUnusableError(`SQLite reports damage: ${problems.slice(0, 3).join('; ')}`);
}

/**
 * The database holds sealed secrets and everyone's records: it is made readable by its owner only (SQLite gives its
 * -wal and -shm files the same mode), and one made before that is narrowed to its owner.
 */
function ownerOnly(file: string): void {
  if (!existsSync(file)) closeSync(openSync(file, 'a', 0o600));
  try {
    chmodSync(file, 0o600);
  } catch {
    // Not ours to change (another user's file): it is opened as it is.
  }
}

/**
 * Opens (or creates) the database, checks it and brings its layout up to date. Write-ahead logging lets readers (the
 * read workers) and the writer work at once. A commit is in the log when it returns, which a killed process never
 * loses; the log reaches the disk through `WalSync` before an answer leaves, off the request thread, since a sync
 * on every commit held up every other request. Throws `StoreUnusableError` for a file that is not a database, is
 * damaged, or cannot be opened.
 */
export function openDatabase(file: string): SqliteDatabase {
  if (file !== IN_MEMORY) mkdirSync(path.dirname(file), { recursive: true });
  let db: SqliteDatabase | null = null;
  try {
    if (file !== IN_MEMORY) ownerOnly(file);
    db = new Database(file);
    if (file !== IN_MEMORY) {
      // Both only read, so a file refused here is left exactly as it was.
      checkIntact(db);
      checkKnownLayout(db);
      db.pragma('journal_mode = WAL');
      db.pragma('synchronous = NORMAL');
    }
    db.pragma('foreign_keys = ON');
    db.pragma('busy_timeout = 2000');
    migrate(db);
    return db;
  } catch (error) {
    db?.close();
    if (error instanceof StoreUnusableError) throw error;
    const code = (error as { code?: string }).code;
    const reason = error instanceof Error ? error.message : String(error);
    throw new StoreUnusableError(code ? `${reason} (${code})` : reason);
  }
}

/** Rows changed on this connection since it was opened, rolled back or not: tells whether a request wrote. */
export function changeCounter(db: SqliteDatabase): () => number {
  const statement = db.prepare('SELECT total_changes()').pluck();
  return () => statement.get() as number;
}
