import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_VOLUMES } from '../src/demo/demo-history.ts';
import { TestService } from './harness.ts';

interface LogPage {
  rows: { key: string; type: string; at: string; serverId: string; data: Record<string, unknown> }[];
  types: string[];
  counts: Record<string, number>;
  next: string | null;
}

describe('the merged log', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'], { report: () => undefined, demoHistory: true })));
  after(() => service.close());

  const page = async (user: string, query: string): Promise<LogPage> => {
    const answer = await service.call('GET', `/account/logs${query}`, { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as LogPage;
  };

  test('pages newest first with a cursor, without gaps or repeats, counting every kind', async () => {
    const first = await page('anna', '?limit=50');
    const second = await page('anna', `?limit=50&cursor=${first.next ?? ''}`);
    const times = [...first.rows, ...second.rows].map((row) => Date.parse(row.at));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    assert.equal(new Set([...first.rows, ...second.rows].map((row) => row.key)).size, 100);
    assert.equal(first.types.length, 8);
    const total = Object.values(first.counts).reduce((sum, n) => sum + n, 0);
    assert.ok(total >= DEMO_VOLUMES.logEntries, String(total));
  });

  test('a limited user reads only its servers, and neither sign-ins nor changes', async () => {
    const scoped = await page('ben', '?limit=100');
    assert.deepEqual(scoped.types.includes('signin') || scoped.types.includes('change'), false);
    assert.ok(scoped.rows.length > 0);
    const bens = new Set<string>([DEMO.servers.island, DEMO.servers.scorched]);
    assert.ok(scoped.rows.every((row) => bens.has(row.serverId)), 'rows of other servers');
    assert.equal((await page('ben', '?types=signin,change')).rows.length, 0);
    const other = await page('fay', `?serverId=${DEMO.servers.scorched}`);
    assert.equal(other.rows.length, 0);
  });

  test('filters: player, kinds, text with characters that mean something to SQL or the search', async () => {
    const player = 'x:2535400000023757';
    const own = await page('anna', `?player=${encodeURIComponent(player)}&limit=100`);
    assert.ok(own.rows.length > 0);
    assert.ok(own.rows.every((row) => ['request', 'points', 'moderation'].includes(row.type)));
    const kinds = await page('anna', '?types=osd,points');
    assert.ok(kinds.rows.every((row) => row.type === 'osd' || row.type === 'points'));
    for (const q of ['%', '_', '"', "' OR 1=1 --", 'a"b', '\\']) {
      const answer = await service.call('GET', `/account/logs?q=${encodeURIComponent(q)}`, { token: tokens.anna });
      assert.equal(answer.status, 200, `${q}: ${answer.text}`);
    }
    const markup = await page('anna', `?q=${encodeURIComponent('<img src=x')}`);
    assert.ok(markup.rows.length > 0);
  });

  test('a search text of any characters answers a page or a refusal for users, never a failure', async () => {
    const long = 'ab'.repeat(100);
    const cases: [string, number][] = [
      ['%', 200], ['_', 200], ['"', 200], ["'", 200], ['*', 200], ['\\', 200], ['a', 200], ['%_', 200], ['a*', 200],
      ['"a" OR "b"', 200], ['NEAR(a b)', 200], ['^abc', 200], ['abc:def', 200], ['-', 200], ['\u00e9t\u00e9', 200], ['\u{1F600}', 200],
      [long, 200], [`${long}a`, 400],
      ['abc%00def', 400], ['%00', 400], ['abc%0Adef', 400], ['%ED%A0%80abc', 200], ['abc%ED%B0%80', 200], ['%C0%80', 200],
    ];
    for (const [q, status] of cases) {
      const encoded = /%[0-9A-F]{2}/.test(q) ? q : encodeURIComponent(q);
      for (const user of ['anna', 'fay']) {
        const answer = await service.call('GET', `/account/logs?q=${encoded}`, { token: tokens[user] });
        assert.equal(answer.status, status, `${user} ${q}: ${answer.text}`);
        if (status === 400) assert.match((answer.json as { error: string }).error, /^q .+\.$/, q);
      }
    }
    const percent = await page('anna', `?q=${encodeURIComponent('%')}&limit=100`);
    assert.ok(percent.rows.every((row) => JSON.stringify(row).includes('%')), 'a % is looked for as itself');
  });

  test('refuses a bad cursor, limit or time', async () => {
    for (const query of ['?cursor=abc', '?limit=0', '?limit=101', '?from=yesterday']) {
      const answer = await service.call('GET', `/account/logs${query}`, { token: tokens.anna });
      assert.equal(answer.status, 400, query);
    }
  });
});
