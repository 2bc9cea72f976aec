import assert from 'node:assert/strict';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_EVENTS } from '../src/demo/demo-events.ts';
import { DISCORD_TEXTS } from '../src/discord/discord-poster.ts';
import { EVENT_RIGHTS_TEXTS } from '../src/routes/events.ts';
import { WEBHOOK_TEST_TEXTS } from '../src/routes/webhook-test.ts';
import { EVENT_RUNS_KEPT, Store } from '../src/store.ts';
import { TestService } from './harness.ts';

interface Received {
  readonly method: string;
  readonly url: string;
  readonly body: unknown;
}

/** A stand-in for Discord on 127.0.0.1 that records every post and answers as the test says. */
async function fakeDiscord(): Promise<{ url: string; received: Received[]; answer: (status: number, headers?: Record<string, string>) => void; close(): Promise<void> }> {
  const received: Received[] = [];
  let reply = { status: 204, headers: {} as Record<string, string> };
  const server: Server = createServer((req: IncomingMessage, res) => {
    let text = '';
    req.on('data', (chunk: Buffer) => (text += chunk.toString()));
    req.on('end', () => {
      received.push({ method: req.method ?? '', url: req.url ?? '', body: text ? (JSON.parse(text) as unknown) : undefined });
      res.writeHead(reply.status, reply.headers);
      res.end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}`,
    received,
    answer: (status, headers = {}) => {
      reply = { status, headers };
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

const HOOK_ID = '998877665544332211';
const HOOK_TOKEN = 'secret-Token_42';
const hook = `https://discord.com/api/webhooks/${HOOK_ID}/${HOOK_TOKEN}`;

describe('events feed and webhook test', () => {
  let service: TestService;
  let discord: Awaited<ReturnType<typeof fakeDiscord>>;
  let reported: string[] = [];
  let tokens: Record<string, string>;

  before(async () => {
    service = await TestService.start({ report: (line) => reported.push(line) });
    discord = await fakeDiscord();
    tokens = await service.signInAll(['anna', 'ben', 'fay', 'operator']);
  });
  after(async () => {
    await service.close();
    await discord.close();
  });
  beforeEach(async () => {
    reported = [];
    discord.received.length = 0;
    discord.answer(204);
    await service.control('/discord-receiver', { receiver: discord.url });
  });

  const feedOf = async (user: string) => {
    const answer = await service.call('GET', '/account/events', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as {
      hunts: { id: string; webhookUrl: string | null; webhookSet: boolean }[];
      giveaways: { id: string; webhookUrl: string | null; webhookSet: boolean }[];
      pools: { id: string; name: string; entries: unknown[] }[];
      runs: { id: string; kind: string; refId: string; status: string; createdAt: string }[];
      servers: { id: string; name: string }[];
    };
  };

  test('the feed holds the account\'s hunts, giveaways, pools, newest runs first, and its servers', async () => {
    const feed = await feedOf('anna');
    assert.deepEqual(feed.hunts.map((hunt) => hunt.id), [DEMO_EVENTS.hunts.island, DEMO_EVENTS.hunts.scorched]);
    assert.deepEqual(feed.giveaways.map((giveaway) => giveaway.id), [DEMO_EVENTS.giveaways.weekly]);
    assert.deepEqual(feed.pools.map((pool) => [pool.id, pool.entries.length]), [
      [DEMO_EVENTS.pools.metal, 3],
      [DEMO_EVENTS.pools.flak, 1],
      [DEMO_EVENTS.pools.empty, 0],
    ]);
    const times = feed.runs.map((run) => Date.parse(run.createdAt));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    assert.ok(feed.runs.every((run) => /Z$/.test(run.createdAt)));
    assert.ok(feed.servers.some((server) => server.id === DEMO.servers.island && server.name === 'The Island PvE'));
    assert.equal((await service.call('GET', '/account/events', { token: tokens.operator })).status, 403);
  });

  test('webhook addresses go only to users who may edit events; others see that one is set', async () => {
    for (const [user, shown] of [['anna', DEMO_EVENTS.webhookUrl], ['ben', null], ['fay', null]] as const) {
      const feed = await feedOf(user);
      const island = feed.hunts.find((hunt) => hunt.id === DEMO_EVENTS.hunts.island);
      assert.deepEqual([island?.webhookUrl, island?.webhookSet], [shown, true], user);
      const scorched = feed.hunts.find((hunt) => hunt.id === DEMO_EVENTS.hunts.scorched);
      // Fay is limited to The Island: the Scorched Earth hunt is not hers to see.
      if (user === 'fay') assert.equal(scorched, undefined);
      else assert.deepEqual([scorched?.webhookUrl, scorched?.webhookSet], [null, false], user);
      assert.equal(feed.giveaways[0]?.webhookUrl, shown, user);
    }
  });

  test('the test post reaches the webhook with its kind, mentioning nobody', async () => {
    const answer = await service.call('POST', '/account/events/test-webhook', { token: tokens.anna, body: { url: `  ${hook} `, kind: 'giveaway' } });
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(answer.json, { posted: true });
    assert.equal(discord.received.length, 1);
    const post = discord.received[0] as Received & { body: { content: string; allowed_mentions: unknown } };
    assert.equal(post.method, 'POST');
    assert.equal(post.url, `/api/webhooks/${HOOK_ID}/${HOOK_TOKEN}`);
    assert.match(post.body.content, /giveaway openings and winners/);
    assert.deepEqual(post.body.allowed_mentions, { parse: [] });
  });

  const refusals: [string, string, unknown, number, string][] = [
    ['a foreign host', 'anna', { url: 'https://evil.example/api/webhooks/1/x', kind: 'box' }, 400, WEBHOOK_TEST_TEXTS.notAWebhook],
    ['a Discord look-alike host', 'anna', { url: 'https://discord.com.evil.example/api/webhooks/1/x', kind: 'box' }, 400, WEBHOOK_TEST_TEXTS.notAWebhook],
    ['a trailing slash', 'anna', { url: `${hook}/`, kind: 'box' }, 400, WEBHOOK_TEST_TEXTS.notAWebhook],
    ['a query', 'anna', { url: `${hook}?wait=true`, kind: 'box' }, 400, WEBHOOK_TEST_TEXTS.notAWebhook],
    ['plain http', 'anna', { url: hook.replace('https:', 'http:'), kind: 'box' }, 400, WEBHOOK_TEST_TEXTS.notAWebhook],
    ['another screen\'s kind', 'anna', { url: hook, kind: 'leaderboard' }, 400, 'kind must be one of: box, purlovia, giveaway.'],
    ['a user without events.edit', 'fay', { url: hook, kind: 'box' }, 403, EVENT_RIGHTS_TEXTS.noKey],
    ['events.edit limited to some servers', 'ben', { url: hook, kind: 'box' }, 403, EVENT_RIGHTS_TEXTS.accountWide],
    ['an operator', 'operator', { url: hook, kind: 'box' }, 403, 'This needs a customer account; operators use the operator console.'],
  ];
  for (const [what, user, body, status, error] of refusals) {
    test(`refuses ${what} before posting anything`, async () => {
      const answer = await service.call('POST', '/account/events/test-webhook', { token: tokens[user], body });
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error], [status, error]);
      assert.equal(discord.received.length, 0);
    });
  }

  const failures: [string, number, Record<string, string>, string][] = [
    ['a redirect is not followed', 302, { location: 'http://127.0.0.1:9/elsewhere' }, DISCORD_TEXTS.redirected],
    ['an unknown webhook', 404, {}, DISCORD_TEXTS.unknownWebhook],
    ['a rate limit', 429, {}, DISCORD_TEXTS.rateLimited],
    ['another refusal', 400, {}, DISCORD_TEXTS.refused(400)],
  ];
  for (const [what, status, headers, error] of failures) {
    test(`Discord's answer: ${what}`, async () => {
      discord.answer(status, headers);
      const answer = await service.call('POST', '/account/events/test-webhook', { token: tokens.anna, body: { url: hook, kind: 'box' } });
      assert.deepEqual([answer.status, (answer.json as { error?: string }).error], [502, error]);
      assert.equal(discord.received.length, 1, 'one post, and nothing to the redirect target');
    });
  }

  test('without a receiver the post is only reported, and the token appears nowhere', async () => {
    await service.control('/discord-receiver', { receiver: null });
    const answer = await service.call('POST', '/account/events/test-webhook', { token: tokens.anna, body: { url: hook, kind: 'purlovia' } });
    assert.equal(answer.status, 200, answer.text);
    const json = answer.json as { posted: boolean; wouldPost: { to: string } };
    assert.equal(json.posted, false);
    assert.equal(json.wouldPost.to, `https://discord.com/api/webhooks/${HOOK_ID}/…`);
    assert.ok(!answer.text.includes(HOOK_TOKEN));
    assert.equal(reported.length, 1);
    assert.ok(!reported.join('\n').includes(HOOK_TOKEN));
    assert.equal(discord.received.length, 0);
  });

  test('the receiver may only be an address on this computer', async () => {
    const answer = await service.call('POST', '/__test/discord-receiver', { body: { receiver: 'http://example.com:80' } });
    assert.equal(answer.status, 400);
  });
});

describe('event records in the store', () => {
  let dir: string;
  before(async () => {
    dir = await mkdtemp(path.join(tmpdir(), 'dev-service-events-'));
  });
  after(async () => {
    await rm(dir, { recursive: true, force: true });
  });

  test('records and runs outlive a reopen; a replaced record keeps its place; old runs are dropped', async () => {
    const file = path.join(dir, 'events.db');
    const service = await TestService.start({ database: file });
    await service.close();
    const store = new Store(file);
    const accountId = DEMO.accounts.main;
    store.transaction(() => {
      store.saveEventRecord('pool', { id: DEMO_EVENTS.pools.metal, accountId, fields: { name: 'Renamed', entries: [] } });
      store.saveEventRecord('pool', { id: 'pool_new', accountId, fields: { name: 'New', entries: [] } });
      store.dropEventRecord('pool', DEMO_EVENTS.pools.empty);
      for (let i = 0; i < EVENT_RUNS_KEPT + 5; i += 1) {
        store.addEventRun({ accountId, kind: 'hunt', refId: DEMO_EVENTS.hunts.island, createdAt: i, fields: { status: 'done', n: i } });
      }
    });
    store.close();

    const again = new Store(file);
    try {
      assert.deepEqual(again.eventRecordsOf('pool', accountId).map((pool) => [pool.id, pool.fields.name]), [
        [DEMO_EVENTS.pools.metal, 'Renamed'],
        [DEMO_EVENTS.pools.flak, 'Flak set'],
        ['pool_new', 'New'],
      ]);
      const runs = again.eventRunsOf(accountId);
      assert.equal(runs.length, EVENT_RUNS_KEPT);
      assert.equal(runs[0]?.fields.n, EVENT_RUNS_KEPT + 4);
      assert.deepEqual(again.integrityCheck(), ['ok']);
    } finally {
      again.close();
    }
  });
});
