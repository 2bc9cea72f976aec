import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import Database from 'better-sqlite3';
import { changeCounter } from '../src/store/database.ts';
import { WriteGate } from '../src/store/write-gate.ts';
import { emptyLog, WalCheckpointer } from '../src/store/wal-checkpointer.ts';
import { restartsOfLog } from './wal-file.ts';

test('emptying the write-ahead log never holds the writer up, and the next commit starts it afresh', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'quillon-checkpoint-'));
  const file = path.join(dir, 'log.db');
  const db = new Database(file);
  const checkpointer = new WalCheckpointer(file, () => undefined);
  const gate = new WriteGate();
  try {
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = NORMAL');
    db.pragma('wal_autocheckpoint = 0');
    // No waiting at all: any moment the checkpoint holds the writer's lock fails a write at once.
    db.pragma('busy_timeout = 0');
    db.exec('CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)');
    const insert = db.prepare('INSERT INTO t (v) VALUES (?)');
    const write = (rows: number) => db.transaction(() => {
      for (let i = 0; i < rows; i += 1) insert.run(Buffer.alloc(3000, i));
    }).immediate();
    for (let i = 0; i < 40; i += 1) write(200);
    const grown = statSync(`${file}-wal`).size;
    assert.ok(grown > 20 * 1024 * 1024, `a log of ${grown} bytes`);
    const restarts = restartsOfLog(`${file}-wal`);

    // Writers go on as fast as they can, as changes through the gate, while the log is emptied.
    let done = false;
    const refused: string[] = [];
    let writes = 0;
    const writer = async () => {
      while (!done) {
        try {
          await gate.during(async () => write(20));
          writes += 1;
        } catch (error) {
          refused.push((error as { code?: string }).code ?? String(error));
        }
        await new Promise((resolve) => setImmediate(resolve));
      }
    };
    const writers = [writer(), writer()];
    let emptied = false;
    // A commit can slip in between the last pass and the hold: tried again, as the size guard does.
    const writerSide = { hold: <T>(work: () => Promise<T>) => gate.hold(work), changes: changeCounter(db), copyRest: () => assert.fail('the request thread copied the log') };
    for (let attempt = 0; attempt < 20 && !emptied; attempt += 1) emptied = await emptyLog(checkpointer, writerSide);
    done = true;
    await Promise.all(writers);
    assert.deepEqual(refused, [], `${writes} writes went through`);
    assert.equal(emptied, true);
    write(1);
    assert.equal(restartsOfLog(`${file}-wal`), restarts + 1);
    assert.equal(checkpointer.logFrames, 0, 'the size guard does not empty it again');
  } finally {
    await checkpointer.close();
    db.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a log whose changes never settle is emptied by the writer itself once overdue', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'quillon-checkpoint-'));
  const file = path.join(dir, 'log.db');
  const db = new Database(file);
  const checkpointer = new WalCheckpointer(file, () => undefined);
  const gate = new WriteGate(0);
  try {
    db.pragma('journal_mode = WAL');
    db.pragma('wal_autocheckpoint = 0');
    db.exec('CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)');
    const insert = db.prepare('INSERT INTO t (v) VALUES (?)');
    for (let i = 0; i < 50; i += 1) insert.run(Buffer.alloc(3000, i));
    const restarts = restartsOfLog(`${file}-wal`);
    // A change that stays under way (a slow webhook test, say) keeps every hold out.
    let finish = (): void => undefined;
    const stuck = gate.during(() => new Promise<void>((resolve) => (finish = resolve)));
    let copiedHere = 0;
    const writerSide = {
      hold: <T>(work: () => Promise<T>) => gate.hold(work),
      changes: changeCounter(db),
      copyRest: () => {
        copiedHere += 1;
        const [result] = db.pragma('wal_checkpoint(PASSIVE)') as { busy: number; log: number; checkpointed: number }[];
        return result?.busy === 0 && result.log === result.checkpointed;
      },
    };
    for (const [overdue, emptied] of [[false, false], [true, true]] as const) {
      assert.equal(await emptyLog(checkpointer, writerSide, overdue), emptied, `overdue: ${overdue}`);
    }
    assert.equal(copiedHere, 1);
    insert.run(Buffer.alloc(10));
    assert.equal(restartsOfLog(`${file}-wal`), restarts + 1);
    finish();
    await stuck;
  } finally {
    await checkpointer.close();
    db.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
