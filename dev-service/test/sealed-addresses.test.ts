import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { DEMO_EVENTS } from '../src/demo/demo-events.ts';
import { TestService } from './harness.ts';

type Json = Record<string, unknown>;

const hook = (what: string) => `https://discord.com/api/webhooks/4455667788/${what}-Secret_Part`;

/** Every text the database file holds, table by table. */
function everything(file: string): string {
  const db = new Database(file, { readonly: true });
  try {
    const tables = (db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'").all() as { name: string }[]).map((row) => row.name);
    return tables.map((table) => JSON.stringify(db.prepare(`SELECT * FROM "${table}"`).all())).join('\n');
  } finally {
    db.close();
  }
}

describe('Discord webhook addresses at rest', () => {
  let dir: string;
  let file: string;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'sealed-'));
    file = path.join(dir, 'service.db');
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  /** Reads every address back as the screens do. */
  const readAll = async (service: TestService, anna: string) => {
    const get = async (where: string) => (await service.call('GET', where, { token: anna })).json as Json;
    const events = await get('/account/events');
    return {
      hunt: (events.hunts as Json[]).find((each) => each.id === DEMO_EVENTS.hunts.island)?.webhookUrl,
      giveaway: (events.giveaways as Json[]).find((each) => each.id === DEMO_EVENTS.giveaways.weekly)?.webhookUrl,
      economy: ((((await get('/account/economy')).settings as Json).leaderboard) as Json).webhookUrl,
      alert: (await get('/account/sign-in-alerts')).webhookUrl,
      chat: ((await get('/account/moderation')).chat as Json).webhookUrl,
      crossChat: (await get('/account/cross-chat')).webhookUrl,
    };
  };
  const expected = { hunt: hook('hunt'), giveaway: hook('giveaway'), economy: hook('economy'), alert: hook('alert'), chat: hook('chat'), crossChat: hook('crosschat') };

  test('are sealed in the database, answered in the clear, and outlive a restart; the files are for their owner only', async () => {
    let service = await TestService.start({ database: file, report: () => undefined });
    try {
      const anna = await service.signIn('anna');
      const put = async (method: string, where: string, body: unknown) => {
        const answer = await service.call(method, where, { token: anna, body });
        assert.ok(answer.status < 300, `${where}: ${answer.text}`);
      };
      const events = (await service.call('GET', '/account/events', { token: anna })).json as { hunts: Json[]; giveaways: Json[] };
      await put('PATCH', `/account/hunts/${DEMO_EVENTS.hunts.island}`, { ...events.hunts.find((each) => each.id === DEMO_EVENTS.hunts.island), webhookUrl: hook('hunt') });
      await put('PATCH', `/account/giveaways/${DEMO_EVENTS.giveaways.weekly}`, { ...events.giveaways.find((each) => each.id === DEMO_EVENTS.giveaways.weekly), webhookUrl: hook('giveaway') });
      const economy = ((await service.call('GET', '/account/economy', { token: anna })).json as { settings: Json }).settings;
      await put('PUT', '/account/economy', { ...economy, leaderboard: { ...(economy.leaderboard as Json), webhookUrl: hook('economy') } });
      await put('PUT', '/account/sign-in-alerts', { webhookUrl: hook('alert') });
      const chat = ((await service.call('GET', '/account/moderation', { token: anna })).json as { chat: Json }).chat;
      await put('PUT', '/account/moderation/chat', { ...chat, webhookUrl: hook('chat') });
      const crossChat = (await service.call('GET', '/account/cross-chat', { token: anna })).json as Json;
      await put('PUT', '/account/cross-chat', { ...crossChat, webhookUrl: hook('crosschat') });
      assert.deepEqual(await readAll(service, anna), expected);
    } finally {
      await service.close();
    }

    const stored = everything(file);
    assert.ok(!stored.includes('Secret_Part'), 'no address in the clear');
    assert.ok(!stored.includes(DEMO_EVENTS.webhookUrl.slice(-12)), "the demo's own address neither");
    for (const each of [file, `${file}.key`, `${file}-wal`]) {
      if (existsSync(each)) assert.equal(statSync(each).mode & 0o777, 0o600, each);
    }

    service = await TestService.start({ database: file, report: () => undefined });
    try {
      assert.deepEqual(await readAll(service, await service.signIn('anna')), expected);
    } finally {
      await service.close();
    }
  });

  test('addresses kept in the clear before are sealed when the database is opened', async () => {
    const db = new Database(file);
    db.prepare("UPDATE hunts SET record = json_set(record, '$.webhookUrl', ?) WHERE id = ?").run(hook('old-hunt'), DEMO_EVENTS.hunts.island);
    db.prepare("UPDATE economy_settings SET record = json_set(record, '$.settings.leaderboard.webhookUrl', ?)").run(hook('old-economy'));
    db.prepare('UPDATE sign_in_alerts SET webhook_url = ?').run(hook('old-alert'));
    db.prepare("UPDATE community_settings SET record = json_set(record, '$.webhookUrl', ?) WHERE kind = 'crosschat'").run(hook('old-crosschat'));
    db.close();
    assert.ok(everything(file).includes('old-hunt-Secret_Part'));

    const service = await TestService.start({ database: file, report: () => undefined });
    try {
      assert.ok(!everything(file).includes('Secret_Part'), 'sealed at open');
      const read = await readAll(service, await service.signIn('anna'));
      assert.deepEqual([read.hunt, read.economy, read.alert, read.crossChat], [hook('old-hunt'), hook('old-economy'), hook('old-alert'), hook('old-crosschat')]);
    } finally {
      await service.close();
    }
  });
});
