import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_VOLUMES } from '../src/demo/demo-history.ts';
import { Store } from '../src/store.ts';
import type { Player } from '../src/store/players.ts';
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

  test("a limited user's points history holds only players seen on its servers; the owner's holds everyone", async () => {
    const ledger = async (user: string, query: string) => {
      const answer = await service.call('GET', `/account/economy/ledger?page=0${query}`, { token: tokens[user] });
      assert.equal(answer.status, 200, answer.text);
      return answer.json as { total: number; rows: unknown[] };
    };
    for (const query of ['', '&reason=playtime']) {
      const [limited, whole] = [await ledger('fay', query), await ledger('anna', query)];
      assert.ok(limited.total > 0 && limited.total < whole.total, `${query}: ${limited.total} of ${whole.total}`);
    }
    assert.equal((await ledger('anna', '')).total, DEMO_VOLUMES.ledgerEntries);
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

describe("a limited user's search and points history", () => {
  const ACCOUNT = 'acc_one';
  const NOW = Date.parse('2026-03-14T12:00:00Z');
  const seenOn = (key: string, gamertag: string, servers: [serverId: string, tribe: string][]): Player => ({
    key,
    xuid: key.slice(2),
    gamertag,
    name: gamertag,
    tribe: servers[servers.length - 1]?.[1] ?? null,
    online: false,
    firstSeen: NOW - 1000,
    lastSeen: NOW,
    tribes: servers.map(([serverId, tribe]) => ({ tribe, serverId, current: true, firstSeen: NOW - 1000, lastSeen: NOW })),
    servers: servers.map(([serverId, tribe]) => ({ serverId, online: false, implant: `implant ${serverId}`, name: gamertag, tribe, lastSeen: NOW })),
  });
  const store = new Store();
  // Shore Folk on the island and Northern Wolves on the other server; a second wolf only ever seen there.
  store.players.save(ACCOUNT, seenOn('x:1', 'Ada', [['srv_island', 'Shore Folk'], ['srv_fjord', 'Northern Wolves']]));
  store.players.save(ACCOUNT, seenOn('x:2', 'Bo', [['srv_fjord', 'Northern Wolves']]));
  const found = (q: string, scope: string[] | null) =>
    store.players.page({ accountId: ACCOUNT, scope, q, status: 'all', serverId: null, page: 0, pageSize: 50 }).players.map((player) => player.key);

  test('tribes and implants match only where the caller may look; names and ids match as before', () => {
    const cases: [q: string, scope: string[] | null, keys: string[]][] = [
      ['northern wolves', ['srv_island'], []],
      ['northern wolves', null, ['x:1', 'x:2']],
      ['northern wolves', ['srv_fjord'], ['x:1', 'x:2']],
      ['shore', ['srv_island'], ['x:1']],
      ['implant srv_fjord', ['srv_island'], []],
      ['implant srv_island', ['srv_island'], ['x:1']],
      ['ada', ['srv_island'], ['x:1']],
      ['bo', ['srv_island'], []],
      ['1', ['srv_island'], ['x:1']],
      ['ada', [], []],
    ];
    for (const [q, scope, keys] of cases) assert.deepEqual(found(q, scope).sort(), keys, `${q} on ${JSON.stringify(scope)}`);
  });

  test('the name and the online state come from the caller\'s servers only', () => {
    // Cara on the island, now online on the other server under another name.
    store.players.save(ACCOUNT, {
      ...seenOn('x:4', 'Cara', [['srv_island', 'Shore Folk'], ['srv_fjord', 'Northern Wolves']]),
      name: 'Raider', online: true,
      servers: [
        { serverId: 'srv_island', online: false, implant: 'i', name: 'Cara', tribe: 'Shore Folk', lastSeen: NOW - 500 },
        { serverId: 'srv_fjord', online: true, implant: 'f', name: 'Raider', tribe: 'Northern Wolves', lastSeen: NOW },
      ],
    });
    const page = (scope: string[] | null, status: 'all' | 'online' | 'offline', q = '') =>
      store.players.page({ accountId: ACCOUNT, scope, q, status, serverId: null, page: 0, pageSize: 50 });
    const cara = (scope: string[] | null) => page(scope, 'all').players.find((player) => player.key === 'x:4');
    const cases: [scope: string[] | null, name: string, online: boolean, onlineKeys: string[], offlineHasCara: boolean, raiderKeys: string[]][] = [
      [null, 'Raider', true, ['x:4'], false, ['x:4']],
      [['srv_fjord'], 'Raider', true, ['x:4'], false, ['x:4']],
      [['srv_island'], 'Cara', false, [], true, []],
    ];
    for (const [scope, name, online, onlineKeys, offlineHasCara, raiderKeys] of cases) {
      const where = JSON.stringify(scope);
      assert.equal(cara(scope)?.name, name, `name on ${where}`);
      assert.equal(cara(scope)?.online, online, `online on ${where}`);
      assert.deepEqual(page(scope, 'online').players.map((player) => player.key), onlineKeys, `online list on ${where}`);
      assert.equal(page(scope, 'all').onlineNow, onlineKeys.length, `online count on ${where}`);
      assert.equal(page(scope, 'offline').players.some((player) => player.key === 'x:4'), offlineHasCara, `offline list on ${where}`);
      assert.deepEqual(page(scope, 'all', 'raider').players.map((player) => player.key), raiderKeys, `search on ${where}`);
    }
  });

  test('the points history of a limited user holds the entries of players seen on its servers only', () => {
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '1', gamertag: 'Ada', at: NOW, kind: 'playtime', amount: 10, minutes: 30, serverId: 'srv_island' });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '2', gamertag: 'Bo', at: NOW, kind: 'playtime', amount: 10, minutes: 30, serverId: 'srv_fjord' });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '2', gamertag: 'Bo', at: NOW, kind: 'admin', amount: 5 });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '3', gamertag: 'Never seen', at: NOW, kind: 'admin', amount: 5 });
    const cases: [kind: string | null, scope: string[] | null, xuids: string[]][] = [
      [null, null, ['1', '2', '2', '3']],
      [null, ['srv_island'], ['1']],
      [null, ['srv_fjord'], ['1', '2', '2']],
      ['admin', ['srv_fjord'], ['2']],
      [null, [], []],
    ];
    for (const [kind, scope, xuids] of cases) {
      const page = store.wallets.ledgerPage(ACCOUNT, kind, 0, 50, scope);
      assert.deepEqual(page.rows.map((row) => row.xuid).sort(), xuids, `${String(kind)} on ${JSON.stringify(scope)}`);
      assert.equal(page.total, xuids.length);
    }
  });
});
