import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import Database from 'better-sqlite3';
import { emptyLog, WalCheckpointer } from '../src/store/wal-checkpointer.ts';

test('emptying the write-ahead log never holds the writer up, and the next commit cuts the log file', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'quillon-checkpoint-'));
  const file = path.join(dir, 'log.db');
  const db = new Database(file);
  const checkpointer = new WalCheckpointer(file, () => undefined);
  try {
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = NORMAL');
    db.pragma('wal_autocheckpoint = 0');
    db.pragma('journal_size_limit = 1048576');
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

    // The writer goes on as fast as it can while the log is emptied.
    let done = false;
    const refused: string[] = [];
    let writes = 0;
    const emptied = emptyLog(checkpointer, db).finally(() => (done = true));
    while (!done) {
      try {
        write(20);
        writes += 1;
      } catch (error) {
        refused.push((error as { code?: string }).code ?? String(error));
      }
      await new Promise((resolve) => setImmediate(resolve));
    }
    assert.deepEqual(refused, [], `${writes} writes went through`);
    assert.equal(await emptied, true);
    write(1);
    assert.ok(statSync(`${file}-wal`).size <= 1024 * 1024, `the log file was cut (${statSync(`${file}-wal`).size} bytes)`);
  } finally {
    await checkpointer.close();
    db.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
