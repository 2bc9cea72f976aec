import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo-data.ts';
import { DEMO_VOLUMES } from '../src/demo-history.ts';
import { TestService } from './harness.ts';

interface PlayerList {
  players: { key: string; online: boolean; gamertag: string | null; servers: { serverId: string }[] }[];
  total: number;
  pageSize: number;
  onlineNow: number;
}

describe('player directory', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'fay', 'operator'], { report: () => undefined, demoHistory: true })));
  after(() => service.close());

  const list = async (user: string, query: string) => {
    const answer = await service.call('GET', `/account/players${query}`, { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as PlayerList;
  };

  test('pages through every player; search and status narrow it', async () => {
    const all = await list('anna', '?q=&status=all&page=0');
    assert.equal(all.total, DEMO_VOLUMES.players);
    assert.equal(all.players.length, all.pageSize);
    const last = await list('anna', `?q=&status=all&page=${Math.ceil(all.total / all.pageSize) - 1}`);
    assert.ok(last.players.length > 0 && last.players.length <= all.pageSize);
    const online = await list('anna', '?q=&status=online&page=0');
    assert.equal(online.total, all.onlineNow);
    assert.ok(online.players.every((player) => player.online));
    const markup = await list('anna', `?q=${encodeURIComponent('<IMG src')}&status=all&page=0`);
    assert.equal(markup.players[0]?.gamertag, '<img src=x onerror=alert(1)>');
    for (const q of ['%', '_', "' OR 1=1 --"]) assert.ok((await list('anna', `?q=${encodeURIComponent(q)}&status=all&page=0`)).total < all.total, q);
  });

  test('a user limited to some servers sees only their players and servers; others are refused', async () => {
    const own = await list('fay', '?q=&status=all&page=0');
    assert.ok(own.total > 0 && own.total < DEMO_VOLUMES.players);
    assert.ok(own.players.every((player) => player.servers.every((server) => server.serverId === DEMO.servers.island)));
    assert.equal((await list('fay', `?q=&status=all&page=0&serverId=${DEMO.servers.scorched}`)).total, 0);
    const elsewhere = (await list('anna', `?q=&status=all&page=0&serverId=${DEMO.servers.ragnarok}`)).players.find((player) => player.servers.length === 1);
    assert.ok(elsewhere);
    const refused = await service.call('GET', `/account/players/detail?key=${encodeURIComponent(elsewhere.key)}`, { token: tokens.fay });
    assert.equal(refused.status, 404);
    assert.equal((await service.call('GET', '/account/players?q=&status=all&page=0', { token: tokens.operator })).status, 403);
    assert.equal((await service.call('GET', '/account/players?status=asleep', { token: tokens.anna })).status, 400);
  });

  test('the detail carries servers, tribes, recent commands and moderation', async () => {
    const first = (await list('anna', '?q=&status=all&page=0')).players[0];
    const answer = await service.call('GET', `/account/players/detail?key=${encodeURIComponent(first?.key ?? '')}`, { token: tokens.anna });
    assert.equal(answer.status, 200, answer.text);
    const detail = answer.json as { key: string; servers: unknown[]; tribes: unknown[]; requests: { command: string }[]; actions: unknown[] };
    assert.equal(detail.key, first?.key);
    assert.ok(detail.servers.length > 0);
    assert.ok(Array.isArray(detail.requests) && Array.isArray(detail.actions) && Array.isArray(detail.tribes));
  });
});
