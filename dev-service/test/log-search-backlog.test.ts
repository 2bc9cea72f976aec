import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import type { SqliteDatabase } from '../src/store/database.ts';
import { SEARCH_BACKLOG_MS, SEARCH_STEP_ROWS } from '../src/store/log-search-backlog.ts';
import type { LogEntryInput, LogFilter } from '../src/store/logs.ts';
import { ReadPool } from '../src/store/read-pool.ts';
import { Store } from '../src/store.ts';

const dir = mkdtempSync(path.join(tmpdir(), 'quillon-search-backlog-'));
after(() => rmSync(dir, { recursive: true, force: true }));

const ACCOUNT = 'acc_backlog';
const at = Date.parse('2026-03-14T12:00:00Z');
const entry = (detail: string, i = 0): LogEntryInput => ({ accountId: ACCOUNT, type: 'points', at: at + i, serverId: 'srv_a', data: { detail } });
const search = (q: string): LogFilter => ({ accountId: ACCOUNT, types: ['points'], scope: null, q });
const found = (store: Store, q: string) => store.logs.page(search(q), 50, null).rows.map((row) => row.data.detail);
/** Search rows in the file, against log entries: every entry has exactly one once the batch is in. */
const rowsOf = (db: SqliteDatabase) => ({
  entries: db.prepare('SELECT COUNT(*) FROM log_entries').pluck().get(),
  search: db.prepare('SELECT COUNT(*) FROM log_search').pluck().get(),
});
const dbOf = (store: Store) => (store as unknown as { db: SqliteDatabase }).db;

describe('search rows of new log entries, added in batches', () => {
  test('an entry is found by a search at once, on this thread and from a read worker, though its row waited', async () => {
    const file = path.join(dir, 'at-once.db');
    const store = new Store(file);
    const pool = new ReadPool(store, { file, workers: 1, logsGeneration: () => store.logs.generation });
    try {
      await pool.ready();
      store.logs.add(entry('kestrel one', 1));
      await store.logs.searchSettled();
      const viaWorker = await pool.run(ACCOUNT, 'logView', search('kestrel'), 50, null, ['points']);
      assert.deepEqual(viaWorker.rows.map((row) => row.data.detail), ['kestrel one']);
      store.logs.add(entry('kestrel two', 2));
      assert.deepEqual(found(store, 'kestrel'), ['kestrel two', 'kestrel one']);
      // Short searches look row by row in the same rows.
      assert.deepEqual(found(store, 'tw'), ['kestrel two']);
    } finally {
      await pool.close();
      store.close();
    }
  });

  test('nobody searching, the rows go in after a short while; an entry rolled back never gets one', async () => {
    const file = path.join(dir, 'later.db');
    const store = new Store(file);
    try {
      store.logs.add(entry('plover kept', 1));
      assert.throws(() =>
        store.transaction(() => {
          store.logs.add(entry('plover rolled back', 2));
          throw new Error('rolled back');
        }),
      );
      // The next entry may take the seq the rolled-back one had.
      store.logs.add(entry('plover after', 3));
      assert.deepEqual(rowsOf(dbOf(store)), { entries: 2, search: 0 }, 'the rows wait');
      await new Promise((resolve) => setTimeout(resolve, SEARCH_BACKLOG_MS + 100));
      assert.deepEqual(rowsOf(dbOf(store)), { entries: 2, search: 2 });
      assert.deepEqual(found(store, 'plover'), ['plover after', 'plover kept']);
    } finally {
      store.close();
    }
  });

  test('a search waits while the rows go in a step at a time, and requests get turns between the steps', async () => {
    const file = path.join(dir, 'steps.db');
    const store = new Store(file);
    try {
      const count = SEARCH_STEP_ROWS * 3 + 5;
      store.transaction(() => {
        for (let i = 0; i < count; i += 1) store.logs.add(entry(`wren ${i}`, i));
      });
      const seen: number[] = [];
      const watching = setInterval(() => seen.push(rowsOf(dbOf(store)).search as number), 0);
      await store.logs.searchSettled();
      clearInterval(watching);
      assert.equal(rowsOf(dbOf(store)).search, count);
      assert.ok(seen.some((rows) => rows > 0 && rows < count), `a turn between steps saw part of the rows (${seen.join(', ')})`);
      assert.equal(found(store, 'wren').length, 50);
    } finally {
      store.close();
    }
  });

  test('a batch makes one segment of the index, not one per row', () => {
    const store = new Store(path.join(dir, 'one-segment.db'));
    const db = dbOf(store);
    // A page's rowid carries its segment's id from bit 37 up.
    const segments = () => db.prepare('SELECT COUNT(DISTINCT id >> 37) FROM log_search_data WHERE id >> 37 > 0').pluck().get() as number;
    try {
      const before = segments();
      for (let i = 0; i < 12; i += 1) store.logs.add(entry(`curlew ${i}`, i));
      store.logs.flushSearch();
      assert.equal(segments() - before, 1);
      assert.equal(found(store, 'curlew').length, 12);
    } finally {
      store.close();
    }
  });

  test('rows that still waited when the process ended go in when the store opens again', () => {
    const file = path.join(dir, 'killed.db');
    const first = new Store(file);
    first.logs.addMany([entry('heron old', 1)]);
    first.logs.add(entry('heron new', 2));
    first.logs.add(entry('heron newest', 3));
    // As a killed process would: the connection goes without the waiting batch.
    dbOf(first).close();
    const again = new Store(file);
    try {
      assert.deepEqual(rowsOf(dbOf(again)), { entries: 3, search: 3 });
      assert.deepEqual(found(again, 'heron'), ['heron newest', 'heron new', 'heron old']);
    } finally {
      again.close();
    }
  });
});
