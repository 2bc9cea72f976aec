import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { createServer as createNetServer, type AddressInfo, type Socket } from 'node:net';
import { afterEach, beforeEach, describe, mock, test } from 'node:test';
import type { WebhookEvent } from '../src/api/api-scopes.ts';
import type { DeliveryResult } from '../src/api/webhook-delivery.ts';
import { DELIVERY_TEXTS, deliverWebhook } from '../src/api/webhook-delivery.ts';
import { ATTEMPT_DEADLINE_MS, DISPATCH_TEXTS, MAX_IN_FLIGHT, MAX_IN_FLIGHT_PER_ACCOUNT, PAUSE_AFTER_FAILURES, RETRY_DELAYS_MS, WEBHOOK_POLL_MS, WebhookDispatcher } from '../src/api/webhook-dispatcher.ts';
import { createClock } from '../src/clock.ts';
import { DEMO, demoSignInsFor, demoTokenHashes, loadDemoData } from '../src/demo/demo-data.ts';
import { SecretBox } from '../src/secrets/secret-box.ts';
import { Store } from '../src/store.ts';

const ACCOUNT = DEMO.accounts.main;
const XUID = '2535400000000001';

interface Sent {
  url: string;
  secret: string;
  event: string;
  data: Record<string, unknown>;
}

describe('webhook dispatcher', () => {
  let now: number;
  let store: Store;
  let box: SecretBox;
  let sent: Sent[];
  let answer: (url: string, signal: AbortSignal) => Promise<DeliveryResult>;
  let dispatcher: WebhookDispatcher;

  const hook = (url: string, events: WebhookEvent[], disabled = false) =>
    store.api.addWebhook({ accountId: ACCOUNT, url, events, key: null, disabled, failures: 0, lastError: null }, box.seal(`whsec_${url}`));
  /** Lets the deliveries' promises settle. */
  const settle = async () => {
    for (let i = 0; i < 10; i += 1) await new Promise((resolve) => setImmediate(resolve));
  };
  const tick = async (ms = WEBHOOK_POLL_MS) => {
    now += ms;
    mock.timers.tick(ms);
    await settle();
  };
  const points = (amount: number) =>
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: XUID, gamertag: 'Rex', at: now, kind: 'admin', amount, detail: 'shop' });

  beforeEach(() => {
    mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
    now = Date.UTC(2026, 0, 5, 12);
    store = new Store();
    store.transaction(() => loadDemoData(store, now, demoTokenHashes(demoSignInsFor(1)), {}));
    box = new SecretBox(randomBytes(32));
    sent = [];
    answer = () => Promise.resolve({ ok: true });
    dispatcher = new WebhookDispatcher(store, createClock(() => now), box, (url, secret, event, data, signal) => {
      sent.push({ url, secret, event, data: data as Record<string, unknown> });
      return answer(url, signal);
    });
  });
  afterEach(() => {
    dispatcher.stop();
    store.close();
    mock.timers.reset();
  });

  test('game events go to the webhooks that asked for them, signed with their own secret; history is not replayed', async () => {
    points(5); // before the start: never sent
    const all = hook('https://all.example/ark-events', ['player.joined', 'kit.used', 'delivery.done', 'points.changed', 'command.used']);
    const joins = hook('https://joins.example/ark-events', ['player.joined']);
    hook('https://paused.example/ark-events', ['player.joined', 'points.changed'], true);
    dispatcher.start();

    now += 1000;
    store.players.save(ACCOUNT, {
      key: `x:${XUID}`, xuid: XUID, gamertag: 'Rex', name: 'Rex the Bold', tribe: null, online: true, firstSeen: now, lastSeen: now, tribes: [],
      servers: [{ serverId: DEMO.servers.island, online: true, implant: '123', name: 'Rex the Bold', tribe: '', lastSeen: now }],
    });
    store.logs.add({
      accountId: ACCOUNT, type: 'request', at: now, serverId: DEMO.servers.island, player: `x:${XUID}`,
      data: { player: { key: `x:${XUID}`, name: 'Rex' }, command: 'kit', name: 'starter', status: 'done', total: 3, done: 3, detail: '', rawDetail: 'Rex: /kit starter' },
    });
    points(-25);
    await tick();

    const island = { serverId: DEMO.servers.island, server: store.servers.get(DEMO.servers.island)?.name };
    assert.deepEqual(sent.filter((entry) => entry.url === all.url).map((entry) => [entry.event, entry.secret]), [
      ['kit.used', `whsec_${all.url}`],
      ['delivery.done', `whsec_${all.url}`],
      ['points.changed', `whsec_${all.url}`],
      ['player.joined', `whsec_${all.url}`],
    ]);
    assert.deepEqual(sent.filter((entry) => entry.url === joins.url).map((entry) => [entry.event, entry.data]), [
      ['player.joined', { ...island, xuid: XUID, gamertag: 'Rex', name: 'Rex the Bold' }],
    ]);
    assert.deepEqual(sent.find((entry) => entry.event === 'points.changed')?.data, { xuid: XUID, gamertag: 'Rex', amount: -25, balance: -20, reason: 'admin', detail: 'shop' });
    assert.ok(!sent.some((entry) => entry.url.includes('paused')));
  });

  test('a chat line the filter acted on is a chat.message event; a filtered name is none', async () => {
    hook('https://chat.example/ark-events', ['chat.message']);
    dispatcher.start();
    const line = (kind: string, text: string) =>
      store.logs.add({
        accountId: ACCOUNT, type: 'moderation', at: now, serverId: DEMO.servers.island,
        data: { name: 'Survivor12', implant: '123456789', word: 'noob', kind, action: 'warn', text, detail: 'strike 1' },
      });
    line('chat', 'get out noob');
    line('name', 'Survivor56789');
    await tick();
    assert.deepEqual(sent.map((entry) => [entry.event, entry.data]), [
      ['chat.message', { serverId: DEMO.servers.island, server: store.servers.get(DEMO.servers.island)?.name, xuid: null, gamertag: null, name: 'Survivor12', text: 'get out noob' }],
    ]);
  });

  test('a boss timer that changes state is a tracker.boss event; one that stays as it was is none', async () => {
    const ragnarok = DEMO.servers.ragnarok;
    const boss = (status: string, readyAt: number | null) => ({ serverId: ragnarok, serverName: null, boss: 'golem' as const, status, readyAt, checkedAt: now });
    store.community.saveBosses(ACCOUNT, [boss('cooldown', now + 600_000)]);
    hook('https://bosses.example/ark-events', ['tracker.boss']);
    dispatcher.start();
    await tick();
    store.community.saveBosses(ACCOUNT, [boss('ready', null)]);
    await tick();
    await tick();
    assert.deepEqual(sent.map((entry) => [entry.event, entry.data]), [
      ['tracker.boss', { serverId: ragnarok, server: store.servers.get(ragnarok)?.name, boss: 'golem', status: 'ready', readyAt: null }],
    ]);
  });

  test(`a webhook is paused after ${PAUSE_AFTER_FAILURES} failed deliveries in a row; a success starts the count again`, async () => {
    const target = hook('https://down.example/ark-events', ['points.changed']);
    dispatcher.start();
    answer = () => Promise.resolve({ ok: false, error: 'The address answered 500.' });
    for (let i = 0; i < PAUSE_AFTER_FAILURES - 1; i += 1) points(1);
    await tick();
    assert.equal(store.api.webhook(ACCOUNT, target.id)?.hook.failures, PAUSE_AFTER_FAILURES - 1);

    answer = () => Promise.resolve({ ok: true });
    points(1);
    await tick();
    assert.deepEqual(store.api.webhook(ACCOUNT, target.id)?.hook, { ...target, failures: 0, lastError: null });

    answer = () => Promise.resolve({ ok: false, error: 'The address answered 500.' });
    for (let i = 0; i < PAUSE_AFTER_FAILURES + 5; i += 1) points(1);
    const before = sent.length;
    await tick();
    const paused = store.api.webhook(ACCOUNT, target.id)?.hook;
    assert.deepEqual([paused?.disabled, paused?.failures, paused?.lastError], [true, PAUSE_AFTER_FAILURES, DISPATCH_TEXTS.paused('The address answered 500.')]);
    // Those already on their way when the count was reached still went; nothing was sent after.
    const afterPause = sent.length - before;
    assert.ok(afterPause >= PAUSE_AFTER_FAILURES && afterPause < PAUSE_AFTER_FAILURES + MAX_IN_FLIGHT, String(afterPause));
    await tick(120_000);
    assert.equal(sent.length - before, afterPause, 'and no retry either');
  });

  test('an event is tried three times at most, after 10 s and 60 s', async () => {
    const target = hook('https://flaky.example/ark-events', ['points.changed']);
    dispatcher.start();
    answer = () => Promise.resolve({ ok: false, error: 'The delivery failed: timed out' });
    points(1);
    await tick();
    assert.equal(sent.length, 1);
    await tick(9_999);
    assert.equal(sent.length, 1);
    await tick(1);
    assert.equal(sent.length, 2);
    await tick(60_000);
    assert.equal(sent.length, 3);
    await tick(600_000);
    assert.equal(sent.length, 3);
    assert.equal(store.api.webhook(ACCOUNT, target.id)?.hook.failures, 3);
  });

  test(`at most ${MAX_IN_FLIGHT} deliveries are on their way at once, ${MAX_IN_FLIGHT_PER_ACCOUNT} of one account, and none holds up the poll`, async () => {
    hook('https://slow.example/ark-events', ['points.changed']);
    const others = [DEMO.accounts.planEnded, DEMO.accounts.disabled];
    for (const accountId of others) {
      store.api.addWebhook({ accountId, url: `https://${accountId}.example/x`, events: ['points.changed'], key: null, disabled: false, failures: 0, lastError: null }, box.seal('whsec_x'));
    }
    dispatcher.start();
    const waiting: ((result: DeliveryResult) => void)[] = [];
    answer = () => new Promise((resolve) => waiting.push(resolve));
    for (let i = 0; i < 10; i += 1) points(1);
    await tick();
    assert.equal(sent.length, MAX_IN_FLIGHT_PER_ACCOUNT);
    assert.equal(dispatcher.pending(), 10);
    for (const accountId of others) {
      for (let i = 0; i < 10; i += 1) store.wallets.addEntry({ accountId, xuid: XUID, gamertag: 'Rex', at: now, kind: 'admin', amount: 1, detail: 'shop' });
    }
    await tick();
    assert.equal(sent.length, MAX_IN_FLIGHT);
    assert.equal(dispatcher.pending(), 30);
    waiting.splice(0, 2).forEach((resolve) => resolve({ ok: true }));
    await settle();
    assert.equal(sent.length, MAX_IN_FLIGHT + 2);
  });

  test('an attempt that is not done within its deadline counts as failed, frees its slot and is tried again', async () => {
    const target = hook('https://trickle.example/ark-events', ['points.changed']);
    dispatcher.start();
    const aborted: string[] = [];
    // A receiver that never finishes its answer (it trickles a byte now and then).
    answer = (url, signal) => new Promise(() => signal.addEventListener('abort', () => aborted.push(url)));
    points(1);
    await tick();
    assert.equal(sent.length, 1);
    await tick(ATTEMPT_DEADLINE_MS - 1);
    assert.deepEqual([dispatcher.pending(), store.api.webhook(ACCOUNT, target.id)?.hook.failures], [1, 0]);
    await tick(1);
    const failed = store.api.webhook(ACCOUNT, target.id)?.hook;
    assert.deepEqual([failed?.failures, failed?.lastError, aborted.length], [1, DELIVERY_TEXTS.tooSlow(ATTEMPT_DEADLINE_MS), 1]);
    assert.equal(dispatcher.pending(), 0, 'the slot is free again');
    await tick(RETRY_DELAYS_MS[0]);
    assert.equal(sent.length, 2, 'tried again as any failure is');
  });

  test("one account's slow receivers hold only its share of the slots; another account's webhook is still served", async () => {
    const other = DEMO.accounts.planEnded;
    for (let i = 0; i < 4; i += 1) hook(`https://slow${i}.example/ark-events`, ['points.changed']);
    const quick = store.api.addWebhook({ accountId: other, url: 'https://quick.example/ark-events', events: ['points.changed'], key: null, disabled: false, failures: 0, lastError: null }, box.seal('whsec_quick'));
    dispatcher.start();
    answer = (url) => (url.includes('slow') ? new Promise(() => undefined) : Promise.resolve({ ok: true }));
    for (let i = 0; i < 5; i += 1) points(1);
    await tick();
    const slowSent = () => sent.filter((entry) => entry.url.includes('slow')).length;
    assert.equal(slowSent(), MAX_IN_FLIGHT_PER_ACCOUNT);
    store.wallets.addEntry({ accountId: other, xuid: XUID, gamertag: 'Rex', at: now, kind: 'admin', amount: 3, detail: 'shop' });
    await tick();
    assert.deepEqual(sent.filter((entry) => entry.url === quick.url).map((entry) => entry.event), ['points.changed']);
    assert.equal(store.api.webhook(other, quick.id)?.hook.failures, 0);
    assert.equal(slowSent(), MAX_IN_FLIGHT_PER_ACCOUNT, 'the slow account never took more than its share');
  });

  test("a webhook made through a key gets only what the key may see, and nothing while it is off", async () => {
    const { island, scorched } = DEMO.servers;
    const key = store.api.addKey({
      accountId: ACCOUNT, name: 'Island bot', prefix: 'fak_abcdef', scopes: ['webhooks'], serverIds: [island], ipAllow: null,
      disabled: false, lastUsedAt: null, lastUsedIp: null, createdBy: 'anna', createdAt: now,
    }, 'hash-of-island-bot');
    const target = store.api.addWebhook({
      accountId: ACCOUNT, url: 'https://island.example/ark-events', events: ['player.joined', 'kit.used', 'points.changed'], key: key.name, keyId: key.id,
      disabled: false, failures: 0, lastError: null,
    }, box.seal('whsec_island'));
    dispatcher.start();
    const join = (xuid: string, serverId: string) => {
      now += 1;
      store.players.save(ACCOUNT, {
        key: `x:${xuid}`, xuid, gamertag: `P${xuid.slice(-2)}`, name: null, tribe: null, online: true, firstSeen: now, lastSeen: now, tribes: [],
        servers: [{ serverId, online: true, implant: '1', name: '', tribe: '', lastSeen: now }],
      });
    };
    join('1001', island);
    join('2002', scorched);
    store.logs.add({
      accountId: ACCOUNT, type: 'request', at: now, serverId: island, player: 'x:1001',
      data: { player: { key: 'x:1001', name: 'P01' }, command: 'kit', name: 'starter', status: 'done', total: 0, done: 0 },
    });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '1001', gamertag: 'P01', at: now, kind: 'admin', amount: 5 });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '2002', gamertag: 'P02', at: now, kind: 'admin', amount: 5 });
    await tick();
    assert.deepEqual(sent.map((entry) => [entry.event, entry.data.xuid]), [['points.changed', '1001'], ['player.joined', '1001']]);

    store.api.saveKey({ ...key, disabled: true });
    store.wallets.addEntry({ accountId: ACCOUNT, xuid: '1001', gamertag: 'P01', at: now, kind: 'admin', amount: 5 });
    await tick();
    assert.equal(sent.length, 2);
    assert.equal(store.api.webhook(ACCOUNT, target.id)?.hook.failures, 0);
  });
});

describe('one delivery attempt', () => {
  /** A receiver that sends its answer one byte at a time, forever; `head` says whether the headers come that way too. */
  async function trickler(head: boolean): Promise<{ origin: string; close: () => Promise<void> }> {
    const answer = 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n';
    const sockets = new Set<Socket>();
    const server = createNetServer((socket) => {
      sockets.add(socket);
      socket.on('error', () => undefined);
      let sent = head ? 0 : answer.length;
      if (!head) socket.write(answer);
      const timer = setInterval(() => socket.write(sent < answer.length ? answer[sent++] ?? 'x' : 'x'), 20);
      socket.on('close', () => clearInterval(timer));
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address() as AddressInfo;
    return {
      origin: `http://127.0.0.1:${port}`,
      close: () => new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
    };
  }

  for (const head of [true, false]) {
    test(`a receiver that trickles its ${head ? 'headers' : 'body'} fails the attempt at its deadline`, async () => {
      const receiver = await trickler(head);
      try {
        const result = await deliverWebhook(`${receiver.origin}/hook`, 'whsec_x', 'test', {}, Date.now(), { testReceiver: receiver.origin, deadlineMs: 300 });
        assert.deepEqual(result, { ok: false, error: DELIVERY_TEXTS.tooSlow(300) });
      } finally {
        await receiver.close();
      }
    });
  }
});
