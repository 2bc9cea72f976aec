import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { demoPlayers } from '../src/demo/demo-players.ts';
import { TestService } from './harness.ts';

interface Wallet {
  balance: number;
  rank: number | null;
  playtimeSec: number;
  ledger: { amount: number; reason: string; detail: string | null; by: string | null; balance: number }[];
}

describe('wallets, ledger and boards', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  // A regular of the demo ledger.
  const xuid = demoPlayers(1, ['s'])[0]?.xuid ?? '';

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'], { report: () => undefined, demoHistory: true })));
  after(() => service.close());

  const wallet = async () => (await service.call('GET', `/account/economy/wallet?xuid=${xuid}`, { token: tokens.anna })).json as Wallet;
  const adjust = (user: string, body: Record<string, unknown>) =>
    service.call('POST', '/account/economy/adjust', { token: tokens[user], body: { xuid, note: '', ...body } });

  test('give, take and set: validation and rights', async () => {
    const { balance } = await wallet();
    const cases: [string, Record<string, unknown>, number][] = [
      ['anna', { mode: 'give', amount: 0 }, 400],
      ['anna', { mode: 'take', amount: 0 }, 400],
      ['anna', { mode: 'take', amount: balance + 1 }, 400],
      ['anna', { mode: 'give', amount: 1.5 }, 400],
      ['anna', { mode: 'give', amount: 1_000_000_001 }, 400],
      ['anna', { mode: 'steal', amount: 5 }, 400],
      ['anna', { mode: 'give', amount: 5, note: 'x'.repeat(121) }, 400],
      ['anna', { mode: 'give', amount: 5, xuid: '9' }, 404],
      ['anna', { mode: 'give', amount: 5, xuid: '1 OR 1=1' }, 400],
      ['ben', { mode: 'give', amount: 5 }, 403],
      ['fay', { mode: 'give', amount: 5 }, 403],
    ];
    for (const [user, body, status] of cases) {
      const answer = await adjust(user, body);
      assert.equal(answer.status, status, `${user} ${JSON.stringify(body)}: ${answer.text}`);
    }
    assert.equal((await wallet()).balance, balance, 'nothing changed');
  });

  test('a give is a ledger line, a log entry and a change; set to 0 works', async () => {
    const before = await wallet();
    assert.equal((await adjust('anna', { mode: 'give', amount: 100, note: '  Event winner ' })).status, 204);
    const after = await wallet();
    assert.equal(after.balance, before.balance + 100);
    assert.deepEqual(after.ledger[0], { ...after.ledger[0], amount: 100, reason: 'admin', detail: 'Event winner', by: 'anna', balance: after.balance });
    const logs = (await service.call('GET', `/account/logs?types=points&player=x%3A${xuid}&limit=1`, { token: tokens.anna })).json as { rows: { data: { amount: number } }[] };
    assert.equal(logs.rows[0]?.data.amount, 100);
    const changes = (await service.call('GET', '/account/audit?limit=1', { token: tokens.anna })).json as { action: string }[];
    assert.equal(changes[0]?.action, 'points.give');
    assert.equal((await adjust('anna', { mode: 'set', amount: 0 })).status, 204);
    assert.equal((await wallet()).balance, 0);
  });

  test('boards best first; ledger pages by kind; viewing needs requests.view', async () => {
    const board = (await service.call('GET', '/account/economy/leaderboard?board=playtime&period=week', { token: tokens.anna })).json as { value: number }[];
    assert.ok(board.length > 0);
    assert.deepEqual(board.map((e) => e.value), [...board.map((e) => e.value)].sort((a, b) => b - a));
    const page = (await service.call('GET', '/account/economy/ledger?page=1&reason=kit', { token: tokens.anna })).json as { total: number; page: number; pageSize: number; rows: { reason: string }[] };
    assert.equal(page.page, 1);
    assert.ok(page.rows.every((row) => row.reason === 'kit'));
    assert.equal((await service.call('GET', '/account/economy/ledger?reason=bogus', { token: tokens.anna })).status, 400);
    const seasons = (await service.call('GET', '/account/economy/seasons', { token: tokens.fay })).json as { name: string }[];
    assert.equal(seasons[0]?.name, 'Season 3');
  });
});
