import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { WIPE_TEXTS } from '../src/routes/wipe.ts';
import { Store } from '../src/store.ts';
import type { Player } from '../src/store/players.ts';
import { WIPE_KINDS, type WipeChoice, type WipeKind } from '../src/store/wipe.ts';
import { TestService } from './harness.ts';

const ACCOUNT = 'acc_one';
const OTHER = 'acc_two';
const A = 'srv_a';
const B = 'srv_b';
const NOW = Date.parse('2026-03-14T12:00:00Z');

const player = (key: string, serverIds: string[], formerTribeOn: string[] = []): Player => ({
  key,
  xuid: key.slice(2),
  gamertag: key,
  name: key,
  tribe: 'Now',
  online: false,
  firstSeen: NOW - 1000,
  lastSeen: NOW,
  tribes: [
    ...formerTribeOn.map((serverId) => ({ tribe: `Old on ${serverId}`, serverId, current: false, firstSeen: NOW - 900, lastSeen: NOW - 800 })),
    { tribe: 'Now', serverId: serverIds[0] ?? '', current: true, firstSeen: NOW - 700, lastSeen: NOW },
  ],
  servers: serverIds.map((serverId) => ({ serverId, online: false, implant: '1', name: key, tribe: 'Now', lastSeen: NOW })),
});

/**
 * A small account on two servers (and a second account that no wipe may touch): players only on A, on both and only
 * on B, playtime earned on each, kit claims, other commands and moderation on each, sign-ins and a past season.
 */
function seeded(): Store {
  const store = new Store();
  for (const accountId of [ACCOUNT, OTHER]) {
    const on = accountId === ACCOUNT ? { a: A, b: B } : { a: 'srv_c', b: 'srv_c' };
    store.players.save(accountId, player('x:100', [on.a], [on.a]));
    store.players.save(accountId, player('x:200', [on.a, on.b], [on.a, on.b]));
    store.players.save(accountId, player('x:300', [on.b], [on.b]));
    const earn = (xuid: string, serverId: string, n: number) => {
      for (let i = 0; i < n; i += 1) store.wallets.addEntry({ accountId, xuid, gamertag: `x:${xuid}`, at: NOW - i, kind: 'playtime', amount: 10, minutes: 30, serverId });
    };
    earn('100', on.a, 3);
    earn('200', on.a, 2);
    earn('200', on.b, 4);
    earn('300', on.b, 1);
    store.wallets.addEntry({ accountId, xuid: '300', gamertag: 'x:300', at: NOW, kind: 'admin', amount: 500 });
    const ask = (serverId: string, command: string, status: string) =>
      store.requests.add({ accountId, at: NOW, serverId, playerKey: 'x:100', player: { name: 'p', tribe: '' }, command, kit: '', status, total: 0, done: 0, detail: null, rawDetail: null });
    ask(on.a, 'kit', 'done');
    ask(on.a, 'kit', 'delivering');
    ask(on.a, 'tp', 'done');
    ask(on.b, 'kit', 'done');
    ask(on.b, 'suicide', 'failed');
    for (const [serverId, command, type] of [
      [on.a, 'kit', 'request'],
      [on.a, '', 'moderation'],
      [on.b, '', 'moderation'],
      [on.b, '', 'moderation'],
    ] as const) {
      store.logs.add({ accountId, type, at: NOW, serverId, data: { command, player: { key: 'x:100', name: 'p' } } });
    }
    store.addSignIn({ at: NOW, accountId, username: 'anna', deviceName: null, deviceId: null, newDevice: false, ip: null, ok: true, reason: null });
    store.wallets.addSeason(accountId, { name: 'Season 1', endedAt: NOW - 1000, points: [], playtime: [] });
  }
  return store;
}

/** Everything a wipe may change, read back for comparison. */
function snapshot(store: Store, accountId: string) {
  const logCounts = store.logs.counts({ accountId, types: ['request', 'moderation'], scope: null });
  const perServer = (serverId: string) => store.logs.counts({ accountId, types: ['request', 'moderation'], scope: [serverId] });
  const players = store.players.page({ accountId, scope: null, q: '', status: 'all', serverId: null, page: 0, pageSize: 100 }).players;
  return {
    wallets: ['100', '200', '300'].map((xuid) => store.wallets.wallet(accountId, xuid)),
    ledger: store.wallets.ledgerPage(accountId, null, 0, 100).total,
    logs: logCounts,
    logsOnB: perServer(B),
    players: players.map((p) => ({ key: p.key, servers: p.servers.map((s) => s.serverId).sort(), tribes: p.tribes.map((t) => t.tribe).sort() })).sort((x, y) => x.key.localeCompare(y.key)),
    requests: (store.requests.latest({ accountId, scope: null, limit: 100, before: null }) ?? []).map((request) => `${request.serverId} ${request.command} ${request.status}`),
    signIns: store.signIns.filter((attempt) => attempt.accountId === accountId).length,
    seasons: store.wallets.seasons(accountId).map((season) => season.name),
  };
}

const choice = (what: WipeKind[], serverIds: string[] | null): WipeChoice => ({ accountId: ACCOUNT, what, serverIds });

describe('wipe store', () => {
  test('the preview counts what the wipe then clears, and changes nothing itself', async () => {
    const cases: [string, WipeChoice, Record<string, number>][] = [
      // Kit claims on A: one finished (in the log too), one still delivering, one logged before requests were kept.
      ['everything on A', choice(['playtime', 'kitClaims', 'commandUses', 'players', 'tribeHistory', 'moderation'], [A]), { playtime: 5, kitClaims: 3, commandUses: 1, players: 2, tribeHistory: 0, moderation: 1 }],
      ['per-server kinds on all servers', choice(['playtime', 'moderation', 'tribeHistory'], null), { playtime: 10, moderation: 3, tribeHistory: 4 }],
      ['account-wide kinds ignore the servers picked', choice(['balances', 'ledger', 'signIns', 'seasons'], [A]), { balances: 3, ledger: 11, signIns: 1, seasons: 1 }],
      ['playtime and its history together', choice(['ledger', 'playtime'], [B]), { playtime: 5, ledger: 6 }],
    ];
    for (const [name, picked, expected] of cases) {
      const store = seeded();
      const before = snapshot(store, ACCOUNT);
      const preview = store.wipes.preview(picked);
      assert.deepEqual(preview, expected, `${name}: preview`);
      assert.deepEqual(snapshot(store, ACCOUNT), before, `${name}: the preview changed nothing`);
      const { counts } = await store.wipes.wipe(picked, { at: NOW, by: 'anna' }, null);
      store.logs.clear();
      assert.deepEqual(counts, preview, `${name}: the wipe cleared what the preview counted`);
      assert.deepEqual(store.wipes.preview(picked), Object.fromEntries(Object.keys(expected).map((kind) => [kind, 0])), `${name}: nothing left`);
      store.close();
    }
  });

  test('a wipe on A leaves B and the other account as they were', async () => {
    const store = seeded();
    const other = snapshot(store, OTHER);
    const before = snapshot(store, ACCOUNT);
    await store.wipes.wipe(choice(['playtime', 'kitClaims', 'commandUses', 'players', 'tribeHistory', 'moderation'], [A]), { at: NOW, by: 'anna' }, null);
    store.logs.clear();
    const afterWipe = snapshot(store, ACCOUNT);
    assert.deepEqual(snapshot(store, OTHER), other);
    assert.deepEqual(afterWipe.logsOnB, before.logsOnB);
    assert.deepEqual(afterWipe.requests, [`${B} suicide failed`, `${B} kit done`]);
    // Only on A: gone. On both: keeps B and its tribe there. Only on B: untouched.
    assert.deepEqual(afterWipe.players, [
      { key: 'x:200', servers: [B], tribes: [`Old on ${B}`] },
      { key: 'x:300', servers: [B], tribes: ['Now', `Old on ${B}`] },
    ]);
    // Playtime earned on B stays; the points stay (not picked).
    assert.deepEqual(
      afterWipe.wallets.map((wallet) => [wallet?.playtimeMinutes, wallet?.points]),
      [
        [0, 30],
        [120, 60],
        [30, 510],
      ],
    );
    assert.equal(afterWipe.signIns, 1);
    assert.deepEqual(afterWipe.seasons, ['Season 1']);
    store.close();
  });

  test('players seen elsewhere too stay without the picked servers and their tribes there', async () => {
    const store = seeded();
    await store.wipes.wipe(choice(['players'], [A]), { at: NOW, by: 'anna' }, null);
    assert.deepEqual(snapshot(store, ACCOUNT).players, [
      { key: 'x:200', servers: [B], tribes: [`Old on ${B}`] },
      { key: 'x:300', servers: [B], tribes: ['Now', `Old on ${B}`] },
    ]);
    store.close();
  });

  test('the season is kept from the boards before they are cleared, and outlives a wipe of past seasons', async () => {
    const store = seeded();
    const keep = () => ({
      name: 'Season 2',
      endedAt: NOW,
      points: store.wallets.board(ACCOUNT, 'points', 'all', NOW, 50),
      playtime: store.wallets.board(ACCOUNT, 'playtime', 'all', NOW, 50),
    });
    const { counts, wipe } = await store.wipes.wipe(choice(['seasons', 'balances', 'playtime'], null), { at: NOW, by: 'anna' }, keep);
    assert.deepEqual(counts, { playtime: 10, balances: 3, seasons: 1 });
    const seasons = store.wallets.seasons(ACCOUNT);
    assert.deepEqual(seasons.map((season) => season.name), ['Season 2']);
    assert.deepEqual(seasons[0]?.points.map((entry) => [entry.xuid, entry.value]), [['300', 510], ['200', 60], ['100', 30]]);
    assert.equal(seasons[0]?.playtime[0]?.xuid, '200');
    assert.deepEqual(store.wallets.board(ACCOUNT, 'points', 'all', NOW, 50), []);
    assert.deepEqual(store.wipes.history(ACCOUNT, 10), [wipe]);
    store.close();
  });

  test('a season that cannot be read stops the wipe before anything is cleared', async () => {
    const store = seeded();
    const before = snapshot(store, ACCOUNT);
    await assert.rejects(
      store.wipes.wipe(choice(['balances', 'playtime'], null), { at: NOW, by: 'anna' }, () => {
        throw new Error('boards unreadable');
      }),
    );
    assert.deepEqual(snapshot(store, ACCOUNT), before);
    assert.deepEqual(store.wipes.history(ACCOUNT, 10), []);
    store.close();
  });

  test('a big wipe lets other work run between its steps and answers once everything is gone', async () => {
    const store = seeded();
    store.logs.addMany(Array.from({ length: 3_000 }, (_, i) => ({ accountId: ACCOUNT, type: 'moderation' as const, at: NOW - i, serverId: A, data: { word: `word ${i}` } })));
    let answeredMeanwhile = 0;
    let wiping = true;
    // Another caller's request, answered whenever the service's thread is free.
    const other = async () => {
      while (wiping) {
        await new Promise((resolve) => setImmediate(resolve));
        if (wiping) answeredMeanwhile += 1;
      }
    };
    const meanwhile = other();
    const { counts } = await store.wipes.wipe(choice(['moderation'], null), { at: NOW, by: 'anna' }, null);
    wiping = false;
    await meanwhile;
    store.logs.clear();
    assert.deepEqual(counts, { moderation: 3_003 });
    assert.ok(answeredMeanwhile > 1, `other work ran ${answeredMeanwhile} times during the wipe`);
    assert.deepEqual(store.wipes.preview(choice(['moderation'], null)), { moderation: 0 });
    store.close();
  });

  test('a wipe stopped part way leaves whole records: they read as before, and wiping again ends where one wipe does', async () => {
    const everything = choice([...WIPE_KINDS], [A]);
    const reference = seeded();
    await reference.wipes.wipe(everything, { at: NOW, by: 'anna' }, null);
    reference.logs.clear();
    const expected = snapshot(reference, ACCOUNT);
    reference.close();

    for (const stopAt of [1, 3, 6, 10]) {
      const store = seeded();
      let steps = 0;
      const stopping = () => (++steps === stopAt ? Promise.reject(new Error('stopped')) : Promise.resolve());
      // One batch per step, so every kind is cut into several.
      await assert.rejects(store.wipes.clear(everything, { pause: stopping, stepMs: 0, batch: 1 }), /stopped/);
      store.logs.clear();
      assert.deepEqual(store.wipes.history(ACCOUNT, 10), [], `stopped at ${stopAt}: no record of a wipe that did not end`);
      // Every entry left is found by its text as by its kind: none lost its search row, none is a search row alone.
      const left = store.logs.counts({ accountId: ACCOUNT, types: ['request', 'moderation'], scope: null });
      const found = store.logs.counts({ accountId: ACCOUNT, types: ['request', 'moderation'], scope: null, q: 'x:100' });
      assert.deepEqual(found, left, `stopped at ${stopAt}`);
      const again = store.wipes.preview(everything);
      const { counts } = await store.wipes.wipe(everything, { at: NOW, by: 'anna' }, null);
      store.logs.clear();
      assert.deepEqual(counts, again, `stopped at ${stopAt}: the second wipe clears what its preview counted`);
      assert.deepEqual(snapshot(store, ACCOUNT), expected, `stopped at ${stopAt}`);
      store.close();
    }
  });
});

describe('wipe routes', () => {
  let service: TestService;
  let tokens: Record<string, string>;
  const body = (fields: Record<string, unknown> = {}) => ({ what: ['playtime'], serverIds: [DEMO.servers.island], keepSeason: false, seasonName: '', ...fields });

  before(async () => {
    ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay']));
    // Ben, limited to two servers, gets the right to wipe.
    const answer = await service.call('PATCH', '/account/users/usr_ben002', {
      token: tokens.anna,
      body: { permissions: ['bots.manage', 'requests.view', 'events.edit', 'commands.edit', 'economy.edit', 'data.wipe'], serverIds: [DEMO.servers.island, DEMO.servers.scorched] },
    });
    assert.equal(answer.status, 200, answer.text);
  });
  after(() => service.close());

  test('refusals say why and clear nothing', async () => {
    const cases: [string, string, string, Record<string, unknown>, number, string | RegExp][] = [
      ['no key', 'fay', '/account/wipe/preview', body(), 403, WIPE_TEXTS.noKey],
      ['limited user, account-wide kind', 'ben', '/account/wipe/preview', body({ what: ['playtime', 'balances'] }), 403, WIPE_TEXTS.accountWide],
      ['limited user, every server', 'ben', '/account/wipe/preview', body({ serverIds: null }), 403, WIPE_TEXTS.everyServer],
      ['limited user, a server not theirs', 'ben', '/account/wipe/preview', body({ serverIds: [DEMO.servers.ragnarok] }), 403, WIPE_TEXTS.elsewhere],
      ['nothing picked', 'anna', '/account/wipe/preview', body({ what: [] }), 400, WIPE_TEXTS.nothing],
      ['empty server list is not every server', 'anna', '/account/wipe/preview', body({ serverIds: [] }), 400, WIPE_TEXTS.noServers],
      ['another account\'s server', 'anna', '/account/wipe/preview', body({ serverIds: [DEMO.servers.oldTribe] }), 400, WIPE_TEXTS.unknownServer],
      ['unknown kind', 'anna', '/account/wipe/preview', body({ what: ['everything'] }), 400, /what/],
      ['season name too long', 'anna', '/account/wipe/preview', body({ seasonName: 'x'.repeat(65) }), 400, /seasonName/],
      ['no word', 'anna', '/account/wipe', body(), 400, WIPE_TEXTS.confirm],
      ['word in lower case', 'anna', '/account/wipe', body({ confirm: 'wipe' }), 400, WIPE_TEXTS.confirm],
      ['word with a trailing space', 'anna', '/account/wipe', body({ confirm: 'WIPE ' }), 400, WIPE_TEXTS.confirm],
    ];
    for (const [name, user, path, sent, status, text] of cases) {
      const answer = await service.call('POST', path, { token: tokens[user], body: sent });
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.equal((await service.call('GET', '/account/wipe/history', { token: tokens.fay })).status, 403);
    assert.deepEqual((await service.call('GET', '/account/wipe/history', { token: tokens.anna })).json, []);
  });

  test('a wipe answers its counts, lands in the past wipes and the change history', async () => {
    const preview = await service.call('POST', '/account/wipe/preview', { token: tokens.ben, body: body({ what: ['moderation', 'playtime'] }) });
    assert.equal(preview.status, 200, preview.text);
    const wiped = await service.call('POST', '/account/wipe', { token: tokens.ben, body: body({ what: ['moderation', 'playtime'], confirm: 'WIPE' }) });
    assert.equal(wiped.status, 200, wiped.text);
    assert.deepEqual((wiped.json as { counts: unknown }).counts, preview.json);
    const history = (await service.call('GET', '/account/wipe/history', { token: tokens.anna })).json as { what: string[]; serverIds: string[]; by: string; at: string }[];
    assert.deepEqual(history.map((wipe) => [wipe.what, wipe.serverIds, wipe.by]), [[['moderation', 'playtime'], [DEMO.servers.island], 'ben']]);
    assert.match(history[0]?.at ?? '', /^\d{4}-\d\d-\d\dT/);
  });
});
