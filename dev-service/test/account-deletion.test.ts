import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { DEMO } from '../src/demo/demo-data.ts';
import { Store } from '../src/store.ts';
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

  test('deletes every record of the account before it answers, ends its sessions and returns its bots to the pool', async () => {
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

describe('removing an account with a long history', () => {
  test('the account goes at once and its history in steps, with turns between them; what a stopped process left goes when the store opens again', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'deletion-steps-'));
    const file = path.join(dir, 'service.db');
    try {
      await (await TestService.start({ report: () => undefined, database: file, demoHistory: true })).close();
      const count = (table: string, accountId: string) => {
        const db = new Database(file, { readonly: true });
        try {
          return db.prepare(`SELECT COUNT(*) FROM "${table}" WHERE account_id = ?`).pluck().get(accountId) as number;
        } finally {
          db.close();
        }
      };
      const history = ['log_entries', 'players', 'player_servers', 'wallets', 'ledger'];
      const main = DEMO.accounts.main;
      const entriesBefore = count('log_entries', main);
      assert.ok(entriesBefore > 1000, String(entriesBefore));
      const otherBefore = history.map((table) => count(table, DEMO.accounts.planEnded));

      const store = new Store(file);
      let turns = 0;
      // The process stops after a few steps.
      const stopping = async () => {
        turns += 1;
        if (turns === 3) throw new Error('stopped');
      };
      await assert.rejects(store.accountRemoval.remove(main, { pause: stopping, stepMs: 0, batch: 50 }), /stopped/);
      assert.equal(store.accounts.has(main), false, 'the account is gone at once');
      assert.equal(count('users', main), 0);
      const left = count('log_entries', main);
      assert.ok(left > 0 && left < entriesBefore, `part of the history went, a step at a time (${left} of ${entriesBefore} left)`);
      store.close();

      const again = new Store(file);
      try {
        assert.equal(await again.accountRemoval.purgeLeftovers({ pause: () => Promise.resolve(), stepMs: 0, batch: 2_000 }), 1);
      } finally {
        again.close();
      }
      for (const table of history) assert.equal(count(table, main), 0, table);
      assert.deepEqual(history.map((table) => count(table, DEMO.accounts.planEnded)), otherBefore, "another account's history stays");
      const db = new Database(file, { readonly: true });
      try {
        assert.equal(db.prepare('SELECT COUNT(*) FROM log_search WHERE rowid NOT IN (SELECT seq FROM log_entries)').pluck().get(), 0, 'no search row without its entry');
      } finally {
        db.close();
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('a change still arriving while its account is deleted', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start({ report: () => undefined });
  });
  after(() => service.close());

  test('answers 404 with a text for users and writes nothing', async () => {
    const cases: [string, string, (anna: string) => Promise<unknown>][] = [
      ['PATCH', '/account/users/{ben}', async () => ({ permissions: ['logs.view'], serverIds: null })],
      ['POST', '/account/api-keys', async () => ({ name: 'Late', scopes: ['players.read'], serverIds: null, ipAllow: null })],
      ['POST', '/account/api-webhooks', async () => ({ url: 'https://1.1.1.1/hook', events: ['player.joined'] })],
      ['POST', '/account/kits', async () => ({ name: 'late', enabled: true, serverIds: null, dinoDelivery: 'cryo', items: [], dinos: [] })],
      ['POST', '/account/teleports', async () => ({ name: 'late', map: 'TheIsland', x: 0, y: 0, z: 0, delaySec: 0, cooldownSec: 0, cost: 0, enabled: true })],
    ];
    for (const [method, pattern, bodyOf] of cases) {
      await service.control('/reset');
      const anna = await service.signIn('anna');
      const users = (await service.call('GET', '/account/users', { token: anna })).json as { id: string; username: string }[];
      const path = pattern.replace('{ben}', users.find((user) => user.username === 'ben')?.id ?? '');
      const late = await service.slowCall(method, path, { token: anna, body: await bodyOf(anna) });
      const deleted = await service.call('POST', '/account/delete', { token: anna, body: { current: service.tokenOf('anna'), confirm: 'DELETE' } });
      assert.equal(deleted.status, 204);
      const answer = await late.finish();
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error], [404, 'This account no longer exists.'], `${method} ${pattern}`);
      assert.equal((await service.call('POST', '/auth/session', { body: { username: 'ben', token: service.tokenOf('ben') } })).status, 401, 'ben is gone for good');
    }
  });
});
