import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import type { SqliteDatabase } from '../src/store/database.ts';
import type { LogEntryInput } from '../src/store/logs.ts';
import { Store } from '../src/store.ts';

const dir = mkdtempSync(path.join(tmpdir(), 'quillon-search-merges-'));
after(() => rmSync(dir, { recursive: true, force: true }));

const ACCOUNT = 'acc_merges';
const at = Date.parse('2026-03-14T12:00:00Z');
const entry = (i: number): LogEntryInput => ({ accountId: ACCOUNT, type: 'points', at: at + i, serverId: 'srv_a', data: { detail: `sandpiper ${i} gave ${i * 7} points` } });
const dbOf = (store: Store) => (store as unknown as { db: SqliteDatabase }).db;
/** Segments of the index: every transaction that touches it adds one. A page's rowid carries its segment's id from
 * bit 37 up; the rows below (the structure, the averages) carry none. */
const segments = (db: SqliteDatabase) => db.prepare('SELECT COUNT(DISTINCT id >> 37) FROM log_search_data WHERE id >> 37 > 0').pluck().get() as number;
const merging = (store: Store) => (store.logs as unknown as { merges: { busy: boolean } }).merges.busy;
const turn = () => new Promise((resolve) => setImmediate(resolve));

describe('the log search index, merged in steps between requests', () => {
  test('the index never merges in the commit that adds a segment', () => {
    const store = new Store(path.join(dir, 'config.db'));
    try {
      // Its own merging ran in whichever commit made a segment: 40 to 90 ms of a request under load.
      assert.equal(dbOf(store).prepare("SELECT v FROM log_search_config WHERE k = 'automerge'").pluck().get(), 0);
    } finally {
      store.close();
    }
  });

  test('segments from many small batches are merged in steps after the commits, until nothing is left', async () => {
    const store = new Store(path.join(dir, 'steps.db'));
    const db = dbOf(store);
    try {
      // Fewer batches than a level may pile up before the index merges it at once, so only the steps merge.
      for (let batch = 0; batch < 12; batch += 1) {
        for (let i = 0; i < 300; i += 1) store.logs.add(entry(batch * 300 + i));
        store.logs.flushSearch();
      }
      // Not one merged in the commits.
      assert.equal(segments(db), 12);
      assert.ok(merging(store), 'steps are asked for');
      while (merging(store)) await turn();
      assert.ok(segments(db) <= 2, `merged 12 segments into ${segments(db)}`);
      // Nothing lost.
      assert.equal(store.logs.page({ accountId: ACCOUNT, types: ['points'], scope: null, q: 'sandpiper' }, 5000, null).rows.length, 3600);
      assert.deepEqual(store.logs.page({ accountId: ACCOUNT, types: ['points'], scope: null, q: 'per 47 ' }, 100, null).rows.map((row) => row.data.detail), ['sandpiper 47 gave 329 points']);
    } finally {
      store.close();
    }
  });

  test('dropped rows are merged away too, and a closed store stops the steps without an error', async () => {
    const store = new Store(path.join(dir, 'dropped.db'));
    const db = dbOf(store);
    try {
      store.logs.addMany(Array.from({ length: 200 }, (_, i) => entry(i)));
      while (merging(store)) await turn();
      const before = segments(db);
      const drop = db.prepare('DELETE FROM log_search WHERE rowid = ?');
      const seqs = db.prepare('SELECT seq FROM log_entries ORDER BY seq LIMIT 120').pluck().all() as number[];
      // As a wipe does: a small transaction per step, each leaving a segment of deletions.
      for (let step = 0; step < 12; step += 1) store.transaction(() => seqs.slice(step * 10, step * 10 + 10).forEach((seq) => drop.run(seq)));
      const dropped = segments(db);
      assert.ok(dropped > before, 'each step left a segment');
      store.logs.searchRowsDropped();
      while (merging(store)) await turn();
      assert.ok(segments(db) < dropped, `merged ${dropped} segments into ${segments(db)}`);
      assert.equal(store.logs.page({ accountId: ACCOUNT, types: ['points'], scope: null, q: 'sandpiper' }, 100, null).rows.length, 80);

      store.logs.searchRowsDropped();
      store.close();
      while (merging(store)) await turn();
    } finally {
      if (db.open) store.close();
    }
  });
});
