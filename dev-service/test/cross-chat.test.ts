import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { DEMO } from '../src/demo/demo-data.ts';
import { CROSS_CHAT_TEXTS, type CrossChatSettings } from '../src/routes/cross-chat.ts';
import { TestService } from './harness.ts';

const hook = 'https://discord.com/api/webhooks/123456789/cross-Chat_1';
const { island, scorched, ragnarok } = DEMO.servers;

describe('cross-chat settings', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const read = async (user: string): Promise<CrossChatSettings & { webhookSet?: boolean; version: number }> => {
    const answer = await service.call('GET', '/account/cross-chat', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as CrossChatSettings & { version: number };
  };
  const put = (user: string, body: unknown) => service.call('PUT', '/account/cross-chat', { token: tokens[user], body });

  test('a whole record is stored trimmed; the webhook address reaches only those who may change it', async () => {
    const sent = { ...(await read('anna')), serverIds: [island, scorched], tags: { [island]: ' Isl ', [scorched]: '   ' }, webhookUrl: ` ${hook} `, extra: 1 };
    const answer = await put('anna', sent);
    assert.equal(answer.status, 200, answer.text);
    const stored = await read('anna');
    assert.deepEqual(stored, { enabled: false, serverIds: [island, scorched], tags: { [island]: 'Isl' }, showCharacter: true, showTribe: false, webhookUrl: hook, version: 2 });
    assert.deepEqual(answer.json, stored);
    for (const user of ['ben', 'fay']) {
      const other = await read(user);
      assert.deepEqual([other.webhookUrl, other.webhookSet, other.tags], [null, true, { [island]: 'Isl' }], user);
    }
  });

  test('the switch alone changes enabled and nothing else', async () => {
    const before = await read('anna');
    assert.equal((await put('anna', { enabled: true })).status, 200);
    assert.deepEqual(await read('anna'), { ...before, enabled: true, version: before.version + 1 });
  });

  test('refusals change nothing and say why', async () => {
    const settings = await read('anna');
    const cases: [string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', { enabled: false }, 403, CROSS_CHAT_TEXTS.noKey],
      ['economy key only, some servers', 'ben', { enabled: false }, 403, CROSS_CHAT_TEXTS.noKey],
      ['one server', 'anna', { ...settings, serverIds: [island] }, 400, CROSS_CHAT_TEXTS.tooFewServers],
      ['same server twice', 'anna', { ...settings, serverIds: [island, island] }, 400, CROSS_CHAT_TEXTS.tooFewServers],
      ['another account\'s server', 'anna', { ...settings, serverIds: [island, DEMO.servers.oldTribe] }, 400, CROSS_CHAT_TEXTS.unknownServer],
      ['tag with a colon', 'anna', { ...settings, tags: { [island]: 'Rag:1' } }, 400, CROSS_CHAT_TEXTS.badTag],
      ['tag of 17', 'anna', { ...settings, tags: { [island]: 'x'.repeat(17) } }, 400, CROSS_CHAT_TEXTS.badTag],
      ['not a Discord webhook', 'anna', { ...settings, webhookUrl: 'https://evil.example/api/webhooks/1/x' }, 400, CROSS_CHAT_TEXTS.badWebhook],
    ];
    for (const [name, user, body, status, text] of cases) {
      const answer = await put(user, body);
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.deepEqual(await read('anna'), settings);
  });

  test('the webhook test needs the right on every server and a Discord address', async () => {
    const call = (user: string, url: string) =>
      service.call('POST', '/account/cross-chat/test-webhook', { token: tokens[user], body: { url, kind: 'crosschat' } });
    assert.equal((await call('fay', hook)).status, 403);
    assert.equal((await call('anna', 'https://evil.example/api/webhooks/1/x')).status, 400);
  });
});

test('a server that is gone stays in the list but does not count towards two', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'cross-chat-'));
  const database = path.join(dir, 'store.db');
  try {
    let service = await TestService.start({ database });
    let token = await service.signIn('anna');
    const base = (await service.call('GET', '/account/cross-chat', { token })).json as CrossChatSettings;
    assert.equal((await service.call('PUT', '/account/cross-chat', { token, body: { ...base, serverIds: [island, scorched] } })).status, 200);
    await service.close();
    // A server removed since: its id is still in the stored list.
    const db = new Database(database);
    db.prepare("UPDATE community_settings SET record = json_set(record, '$.serverIds', json_array(?, ?)) WHERE kind = 'crosschat'").run(island, 'srv_gone01');
    db.close();
    service = await TestService.start({ database });
    token = await service.signIn('anna');
    const stored = (await service.call('GET', '/account/cross-chat', { token })).json as CrossChatSettings;
    assert.deepEqual(stored.serverIds, [island, 'srv_gone01']);
    const refused = await service.call('PUT', '/account/cross-chat', { token, body: stored });
    assert.deepEqual([refused.status, (refused.json as { error: string }).error], [400, CROSS_CHAT_TEXTS.tooFewServers]);
    const kept = await service.call('PUT', '/account/cross-chat', { token, body: { ...stored, serverIds: [island, 'srv_gone01', ragnarok] } });
    assert.equal(kept.status, 200, kept.text);
    assert.deepEqual((kept.json as CrossChatSettings).serverIds, [island, 'srv_gone01', ragnarok]);
    await service.close();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
