import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { DEMO } from '../src/demo-data.ts';
import { TestService } from './harness.ts';

describe('account deletion', () => {
  let service: TestService;
  let dir: string;
  let file: string;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), 'deletion-'));
    file = path.join(dir, 'service.db');
    service = await TestService.start({ report: () => undefined, database: file, demoHistory: true });
  });
  after(async () => {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  });

  test('refused unless the owner sends the current token and exactly DELETE', async () => {
    const anna = await service.signIn('anna');
    const ben = await service.signIn('ben');
    const token = service.tokenOf('anna');
    const cases: [string, Record<string, unknown>, number, string][] = [
      [ben, { current: service.tokenOf('ben'), confirm: 'DELETE' }, 403, 'Only the account owner can delete the account.'],
      [anna, { current: `${token}x`, confirm: 'DELETE' }, 400, "That isn't your current token."],
      [anna, { current: ` ${token}`, confirm: 'DELETE' }, 400, "That isn't your current token."],
      [anna, { current: anna, confirm: 'DELETE' }, 400, "That isn't your current token."],
      [anna, { current: token, confirm: 'delete' }, 400, 'Type DELETE to confirm.'],
      [anna, { current: token, confirm: 'DELETE ' }, 400, 'Type DELETE to confirm.'],
    ];
    for (const [session, body, status, error] of cases) {
      const answer = await service.call('POST', '/account/delete', { token: session, body });
      assert.deepEqual([answer.status, (answer.json as { error: string }).error], [status, error], JSON.stringify(body));
    }
  });

  test('deletes every record of the account in one go, ends its sessions and returns its bots to the pool', async () => {
    const anna = await service.signIn('anna');
    const ben = await service.signIn('ben');
    const answer = await service.call('POST', '/account/delete', { token: anna, body: { current: service.tokenOf('anna'), confirm: 'DELETE' } });
    assert.equal(answer.status, 204);
    for (const session of [anna, ben]) assert.equal((await service.call('GET', '/account/overview', { token: session })).status, 401);
    const again = await service.call('POST', '/auth/session', { body: { username: 'anna', token: service.tokenOf('anna') } });
    assert.equal(again.status, 401);

    const db = new Database(file, { readonly: true });
    try {
      const tables = (db.prepare(`SELECT m.name AS name FROM sqlite_master m WHERE m.type = 'table'
        AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'account_id')`).all() as { name: string }[]).map((row) => row.name);
      assert.ok(tables.length > 10);
      for (const table of tables) {
        const { n } = db.prepare(`SELECT COUNT(*) AS n FROM "${table}" WHERE account_id = ?`).get(DEMO.accounts.main) as { n: number };
        assert.equal(n, 0, table);
      }
      const { n: accounts } = db.prepare('SELECT COUNT(*) AS n FROM accounts WHERE id = ?').get(DEMO.accounts.main) as { n: number };
      assert.equal(accounts, 0);
      const { n: others } = db.prepare('SELECT COUNT(*) AS n FROM users WHERE account_id = ?').get(DEMO.accounts.planEnded) as { n: number };
      assert.equal(others, 1);
      const pool = db.prepare("SELECT COUNT(*) AS n FROM bots WHERE account_id IS NULL AND server_id IS NULL").get() as { n: number };
      assert.ok(pool.n >= 13);
      const { n: search } = db.prepare('SELECT COUNT(*) AS n FROM log_search WHERE rowid NOT IN (SELECT seq FROM log_entries)').get() as { n: number };
      assert.equal(search, 0);
    } finally {
      db.close();
    }
  });
});
