import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { TestService } from './harness.ts';
import { startWebhookReceiver, type WebhookReceiver } from './webhook-receiver.ts';

interface SignInRow {
  at: string;
  username: string;
  account: string | null;
  ok: boolean;
  reason: string | null;
  newDevice: boolean;
  deviceName: string | null;
}
interface ChangeRow {
  at: string;
  by: string;
  action: string;
  detail: string;
}

const hook = 'https://discord.com/api/webhooks/1234567890/alert-Token_9';

describe('sign-ins, changes and the sign-in alert', () => {
  let service: TestService;
  let discord: WebhookReceiver;
  let tokens: Record<string, string>;

  before(async () => {
    service = await TestService.start({ report: () => undefined, demoHistory: true });
    discord = await startWebhookReceiver();
    await service.control('/discord-receiver', { receiver: discord.url });
    tokens = await service.signInAll(['anna', 'ben', 'operator']);
  });
  after(async () => {
    await service.close();
    await discord.close();
  });

  test('who may read what: sign-ins need users.manage, changes and the alert the owner', async () => {
    const cases: [string, string, string, number][] = [
      ['anna', 'GET', '/account/sign-ins?limit=25', 200],
      ['ben', 'GET', '/account/sign-ins?limit=25', 403],
      ['operator', 'GET', '/account/sign-ins', 403],
      ['anna', 'GET', '/account/audit?limit=25', 200],
      ['ben', 'GET', '/account/audit?limit=25', 403],
      ['anna', 'GET', '/account/sign-in-alerts', 200],
      ['ben', 'GET', '/account/sign-in-alerts', 403],
      ['ben', 'PUT', '/account/sign-in-alerts', 403],
      ['ben', 'POST', '/account/sign-in-alerts/test', 403],
      ['anna', 'GET', '/account/sign-ins?limit=0', 400],
    ];
    for (const [user, method, path, status] of cases) {
      const body = method === 'GET' ? undefined : { webhookUrl: hook, url: hook, kind: 'signin' };
      const answer = await service.call(method, path, { token: tokens[user], body });
      assert.equal(answer.status, status, `${user} ${method} ${path}: ${answer.text}`);
    }
  });

  test('sign-ins come newest first, only the account\'s, at most the limit', async () => {
    const answer = await service.call('GET', '/account/sign-ins?limit=5', { token: tokens.anna });
    const rows = answer.json as SignInRow[];
    assert.equal(rows.length, 5);
    const times = rows.map((row) => Date.parse(row.at));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    assert.ok(rows.every((row) => row.account === null && row.username !== 'operator'));
    // The test's own sign-ins are the newest.
    assert.equal(rows[0]?.ok, true);
  });

  test('the alert: refused for a non-Discord address, saved trimmed, recorded without its address, posted on a new device', async () => {
    const bad = await service.call('PUT', '/account/sign-in-alerts', { token: tokens.anna, body: { webhookUrl: 'https://evil.example/api/webhooks/1/x' } });
    assert.equal(bad.status, 400);
    const saved = await service.call('PUT', '/account/sign-in-alerts', { token: tokens.anna, body: { webhookUrl: `  ${hook} ` } });
    assert.deepEqual(saved.json, { webhookUrl: hook, version: 2 });
    assert.deepEqual((await service.call('GET', '/account/sign-in-alerts', { token: tokens.anna })).json, { webhookUrl: hook, version: 2 });
    const changes = (await service.call('GET', '/account/audit?limit=1', { token: tokens.anna })).json as ChangeRow[];
    assert.equal(changes[0]?.action, 'signin-alerts.edit');
    assert.equal(changes[0]?.by, 'anna');
    assert.ok(!JSON.stringify(changes).includes('alert-Token_9'));

    await service.signIn('ben', { deviceId: 'dev-new-laptop', deviceName: 'NEW-LAPTOP' });
    for (let i = 0; i < 50 && discord.posts.length === 0; i += 1) await new Promise((resolve) => setTimeout(resolve, 10));
    assert.equal(discord.posts.length, 1);
    assert.match(discord.posts[0]?.body ?? '', /ben signed in from NEW-LAPTOP/);
    // The same device again is no longer new.
    await service.signIn('ben', { deviceId: 'dev-new-laptop', deviceName: 'NEW-LAPTOP' });
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(discord.posts.length, 1);

    const off = await service.call('PUT', '/account/sign-in-alerts', { token: tokens.anna, body: { webhookUrl: null } });
    assert.deepEqual(off.json, { webhookUrl: null, version: 3 });
  });
});
