import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { Clock } from '../src/clock.ts';
import { CommunitySimulator } from '../src/community/community-simulator.ts';
import { createRandom } from '../src/random.ts';
import { MODERATION_TEXTS } from '../src/routes/moderation.ts';
import { Store } from '../src/store.ts';
import { TestService } from './harness.ts';

interface Answer {
  chat: Record<string, unknown> & { warnText: string; webhookUrl: string | null; webhookSet?: boolean };
  names: Record<string, unknown>;
  actions: { action: string; server: string | null }[];
}

const hook = 'https://discord.com/api/webhooks/42/mod_Hook';

describe('moderation filters', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const read = async (user: string): Promise<Answer> => {
    const answer = await service.call('GET', '/account/moderation', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as Answer;
  };
  const put = (user: string, which: string, body: unknown) => service.call('PUT', `/account/moderation/${which}`, { token: tokens[user], body });

  test('a whole filter is stored trimmed with phrases kept whole; the webhook reaches only editors', async () => {
    const { chat } = await read('anna');
    const sent = { ...chat, words: [' noob ', 'well, well', 'noob', ''], warnText: '  Stop.  ', webhookUrl: hook, extra: true };
    const answer = await put('anna', 'chat', sent);
    assert.equal(answer.status, 200, answer.text);
    const stored = (await read('anna')).chat;
    assert.deepEqual(stored, { ...chat, words: ['noob', 'well, well'], warnText: 'Stop.', webhookUrl: hook, version: Number(chat.version) + 1 });
    assert.deepEqual(answer.json, stored);
    const seen = (await read('fay')).chat;
    assert.deepEqual([seen.webhookUrl, seen.webhookSet], [null, true]);
  });

  test('a save by one user is what the other reads next; the switch alone changes only enabled', async () => {
    const { names } = await read('anna');
    assert.equal((await put('anna', 'names', { ...names, prefix: ' Renamed ' })).status, 200);
    assert.equal((await put('anna', 'names', { enabled: true })).status, 200);
    assert.deepEqual((await read('fay')).names, { ...names, prefix: 'Renamed', enabled: true, webhookSet: false, version: Number(names.version) + 2 });
  });

  test('refusals say why and change nothing', async () => {
    const { chat, names } = await read('anna');
    const cases: [string, string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', 'chat', { enabled: false }, 403, MODERATION_TEXTS.noKey],
      ['other keys only', 'ben', 'names', { enabled: false }, 403, MODERATION_TEXTS.noKey],
      ['ban at the kick', 'anna', 'chat', { ...chat, kickAt: 3, banAt: 3 }, 400, MODERATION_TEXTS.banOrder],
      ['blank warning', 'anna', 'chat', { ...chat, warnText: '   ' }, 400, MODERATION_TEXTS.noWarning],
      ['501 words', 'anna', 'chat', { ...chat, words: Array.from({ length: 501 }, (_, i) => `w${i}`) }, 400, MODERATION_TEXTS.tooManyWords],
      // The count is refused before any entry is looked at (the last one would be refused as no text).
      ['110,000 words, counted first', 'anna', 'chat', { ...chat, words: [...Array.from({ length: 110_000 }, (_, i) => `w${i}`), 7] }, 400, MODERATION_TEXTS.tooManyWords],
      ['an allow list too long, counted first', 'anna', 'chat', { ...chat, allow: [...Array.from({ length: 50_000 }, (_, i) => `a${i}`), 7] }, 400, MODERATION_TEXTS.tooManyWords],
      ['a name filter too long, counted first', 'anna', 'names', { ...names, words: [...Array.from({ length: 50_000 }, (_, i) => `n${i}`), 7] }, 400, MODERATION_TEXTS.tooManyWords],
      ['501 different words among 600', 'anna', 'chat', { ...chat, words: [...Array.from({ length: 501 }, (_, i) => `w${i}`), ...Array.from({ length: 99 }, () => 'w1')] }, 400, MODERATION_TEXTS.tooManyWords],
      ['kick at 51', 'anna', 'chat', { ...chat, kickAt: 51 }, 400, /kickAt/],
      ['prefix with a hyphen', 'anna', 'names', { ...names, prefix: 'New-name' }, 400, MODERATION_TEXTS.badPrefix],
      ['not a Discord webhook', 'anna', 'names', { ...names, webhookUrl: 'https://example.com/api/webhooks/1/x' }, 400, MODERATION_TEXTS.badWebhook],
    ];
    for (const [name, user, which, body, status, text] of cases) {
      const answer = await put(user, which, body);
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    const after = await read('anna');
    assert.deepEqual([after.chat, after.names], [chat, names]);
  });

  test('every user of the account gets the actions list', async () => {
    for (const user of ['anna', 'fay']) assert.ok(Array.isArray((await read(user)).actions), user);
  });
});

test('the simulated filters write warnings, kicks, bans and renames on the account\'s servers to the log', () => {
  const store = new Store();
  store.saveAccount({ id: 'acc_1', name: 'Tribe', plan: 'pro', planEndsAt: null, maxInstances: 5, maxUsers: 3, disabled: false, crashesHourly: [], uptimeDaily: [] });
  for (const id of ['srv_a', 'srv_b']) store.saveServer({ id, accountId: 'acc_1', name: id, map: null, nitradoServiceId: null, nitradoStatus: null });
  let now = Date.parse('2026-03-14T12:00:00Z');
  const simulator = new CommunitySimulator(store, { now: () => (now += 1000) } as Clock, createRandom(3), 'acc_1');
  for (let step = 0; step < 40; step += 1) simulator.step();
  const rows = store.logs.page({ accountId: 'acc_1', types: ['moderation'], scope: null }, 100, null).rows;
  assert.equal(rows.length, 40);
  assert.deepEqual(new Set(rows.map((row) => row.data.action)), new Set(['warn', 'kick', 'ban', 'rename']));
  assert.ok(rows.every((row) => ['srv_a', 'srv_b'].includes(row.serverId)));
  assert.ok(rows.filter((row) => row.data.action === 'rename').every((row) => row.data.kind === 'name'));
  const onlyA = store.logs.page({ accountId: 'acc_1', types: ['moderation'], scope: ['srv_a'] }, 100, null).rows;
  assert.ok(onlyA.length > 0 && onlyA.every((row) => row.serverId === 'srv_a'));
});
