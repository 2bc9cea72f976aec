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

  test("a limited user sees of each player only the tribes seen on its servers, in the list, the detail and the wallet", async () => {
    type Detail = { key: string; xuid: string | null; tribe: string | null; tribes: { tribe: string; server: string; current: boolean }[]; servers: { serverId: string; server: string }[] };
    const detailOf = async (user: string, key: string) => {
      const answer = await service.call('GET', `/account/players/detail?key=${encodeURIComponent(key)}`, { token: tokens[user] });
      assert.equal(answer.status, 200, answer.text);
      return answer.json as Detail;
    };
    const islandName = (await detailOf('anna', (await list('fay', '?q=&status=all&page=0')).players[0]?.key ?? '')).servers.find((server) => server.serverId === DEMO.servers.island)?.server;
    let mixed = 0;
    for (const page of [0, 1, 2]) {
      const seen = (await list('fay', `?q=&status=all&page=${page}`)).players as unknown as (Detail & { tribes: { tribe: string }[] })[];
      for (const player of seen) {
        const whole = await detailOf('anna', player.key);
        const own = whole.tribes.filter((record) => record.server === islandName);
        if (own.length !== whole.tribes.length) mixed += 1;
        assert.deepEqual(player.tribes.map((record) => record.tribe), own.map((record) => record.tribe), player.key);
        assert.equal(player.tribe === null || own.some((record) => record.tribe === player.tribe), true, `${player.key} list tribe ${String(player.tribe)}`);
        const limited = await detailOf('fay', player.key);
        assert.deepEqual(limited.tribes.map((record) => record.tribe), own.map((record) => record.tribe));
        assert.equal(limited.tribe === null || own.some((record) => record.tribe === limited.tribe), true, `${player.key} detail tribe ${String(limited.tribe)}`);
        if (own.length === 0) assert.equal(limited.tribe, null, `${player.key}: no tribe seen on Island`);
      }
    }
    assert.ok(mixed > 0, 'the pages hold players with tribes seen elsewhere');

    // A wallet of a player never seen on the user's servers is unknown to it, as the player is.
    const elsewhere = (await list('anna', `?q=&status=all&page=0&serverId=${DEMO.servers.ragnarok}`)).players.filter((player) => player.servers.length === 1);
    let checked = 0;
    for (const player of elsewhere) {
      const xuid = player.key.startsWith('x:') ? player.key.slice(2) : null;
      if (xuid === null) continue;
      const wallet = (user: string) => service.call('GET', `/account/economy/wallet?xuid=${xuid}`, { token: tokens[user] });
      if ((await wallet('anna')).status !== 200) continue;
      assert.equal((await wallet('fay')).status, 404, player.key);
      checked += 1;
    }
    assert.ok(checked > 0, 'some players seen elsewhere have wallets');

    // The boards likewise hold only players seen on the user's servers.
    for (const board of ['points', 'playtime']) {
      const entries = (await service.call('GET', `/account/economy/leaderboard?board=${board}`, { token: tokens.fay })).json as { xuid: string }[];
      const all = (await service.call('GET', `/account/economy/leaderboard?board=${board}`, { token: tokens.anna })).json as { xuid: string }[];
      assert.ok(entries.length > 0 && entries.length <= all.length);
      const unseen = all.filter((entry) => elsewhere.some((player) => player.key === `x:${entry.xuid}`));
      assert.ok(unseen.length > 0, `${board}: the whole board has players seen only elsewhere`);
      assert.ok(!entries.some((entry) => unseen.some((other) => other.xuid === entry.xuid)), board);
    }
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
