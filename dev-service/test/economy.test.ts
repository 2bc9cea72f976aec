import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_REWARDS } from '../src/demo/demo-rewards.ts';
import { ECONOMY_TEXTS } from '../src/routes/economy.ts';
import { TestService } from './harness.ts';

interface EconomyAnswer {
  settings: Record<string, unknown> & { enabled: boolean; currency: string; leaderboard: Record<string, unknown>; playtime: Record<string, unknown> };
  stats: { players: number; points: number; playtimeWeekSec: number };
}

const hook = 'https://discord.com/api/webhooks/123456789/leader-Board_1';

describe('economy settings', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay', 'operator'])));
  after(() => service.close());

  const read = async (user: string): Promise<EconomyAnswer> => {
    const answer = await service.call('GET', '/account/economy', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as EconomyAnswer;
  };
  const put = (user: string, body: unknown) => service.call('PUT', '/account/economy', { token: tokens[user], body });

  test('every user of the account reads the settings; the webhook address only those who may change it', async () => {
    const owner = await read('anna');
    assert.equal(owner.settings.currency, 'Gems');
    assert.equal(owner.settings.leaderboard.webhookUrl, DEMO_REWARDS.webhookUrl);
    assert.ok(owner.stats.players > 0);
    for (const user of ['ben', 'fay']) {
      const other = await read(user);
      assert.equal(other.settings.currency, 'Gems');
      assert.deepEqual([other.settings.leaderboard.webhookUrl, other.settings.leaderboard.webhookSet], [null, true], user);
    }
    assert.equal((await service.call('GET', '/account/economy', { token: tokens.operator })).status, 403);
  });

  test('a whole record is stored with its known fields only, trimmed, and kept', async () => {
    const { settings, stats } = await read('anna');
    const sent = {
      ...settings,
      currency: '  Shards ',
      stats: { players: 1 },
      secret: 'x',
      playtime: { ...settings.playtime, serverMultipliers: { [DEMO.servers.island]: 1.5 }, extra: true },
      leaderboard: { ...settings.leaderboard, webhookUrl: ` ${hook} ` },
    };
    const answer = await put('anna', sent);
    assert.equal(answer.status, 200, answer.text);
    const stored = (await read('anna')).settings;
    assert.equal(stored.currency, 'Shards');
    assert.equal(stored.leaderboard.webhookUrl, hook);
    assert.deepEqual(stored.playtime.serverMultipliers, { [DEMO.servers.island]: 1.5 });
    assert.equal('secret' in stored, false);
    assert.equal('extra' in stored.playtime, false);
    assert.deepEqual((await read('anna')).stats, stats);
    assert.deepEqual(answer.json, stored);
  });

  test('the switch alone changes enabled and nothing else', async () => {
    const before = (await read('anna')).settings;
    const answer = await put('anna', { enabled: !before.enabled });
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual((await read('anna')).settings, { ...before, enabled: !before.enabled, version: Number(before.version) + 1 });
    await put('anna', { enabled: before.enabled });
  });

  test('refusals change nothing and say why', async () => {
    const { settings } = await read('anna');
    const cases: [string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', { enabled: false }, 403, ECONOMY_TEXTS.noKey],
      ['key but limited to some servers', 'ben', { enabled: false }, 403, ECONOMY_TEXTS.accountWide],
      ['blank currency', 'anna', { ...settings, currency: '   ' }, 400, ECONOMY_TEXTS.emptyCurrency],
      ['long currency', 'anna', { ...settings, currency: 'x'.repeat(25) }, 400, /at most 24/],
      ['unknown time zone', 'anna', { ...settings, timezone: 'Europe/Berln' }, 400, ECONOMY_TEXTS.badTimezone],
      ['period of 0 minutes', 'anna', { ...settings, playtime: { ...settings.playtime, everyMin: 0 } }, 400, /everyMin/],
      ['multiplier above 100', 'anna', { ...settings, playtime: { ...settings.playtime, serverMultipliers: { a: 101 } } }, 400, /serverMultipliers/],
      ['empty streak', 'anna', { ...settings, streak: { enabled: true, ladder: [] } }, 400, /ladder/],
      ['31 streak days', 'anna', { ...settings, streak: { enabled: true, ladder: Array(31).fill(1) } }, 400, /ladder/],
      ['tax above 90', 'anna', { ...settings, pay: { enabled: true, min: 0, dailyLimit: 0, taxPct: 90.5 } }, 400, /taxPct/],
      ['not a Discord webhook', 'anna', { ...settings, leaderboard: { ...settings.leaderboard, webhookUrl: 'https://evil.example/api/webhooks/1/x' } }, 400, ECONOMY_TEXTS.badWebhook],
      ['post on without webhook', 'anna', { ...settings, leaderboard: { ...settings.leaderboard, enabled: true, webhookUrl: null } }, 400, ECONOMY_TEXTS.webhookNeeded],
      ['size 2', 'anna', { ...settings, leaderboard: { ...settings.leaderboard, size: 2 } }, 400, /size/],
      ['enabled not a boolean', 'anna', { enabled: 'yes' }, 400, /enabled/],
    ];
    for (const [name, user, body, status, text] of cases) {
      const answer = await put(user, body);
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.deepEqual((await read('anna')).settings, settings);
  });
});

test('economy settings are kept across a restart', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'economy-'));
  const database = path.join(dir, 'store.db');
  try {
    let service = await TestService.start({ database });
    let token = await service.signIn('anna');
    const { settings } = (await service.call('GET', '/account/economy', { token })).json as EconomyAnswer;
    assert.equal((await service.call('PUT', '/account/economy', { token, body: { ...settings, currency: 'Crowns' } })).status, 200);
    await service.close();
    service = await TestService.start({ database });
    token = await service.signIn('anna');
    assert.equal(((await service.call('GET', '/account/economy', { token })).json as EconomyAnswer).settings.currency, 'Crowns');
    await service.close();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
