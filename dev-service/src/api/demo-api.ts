import { randomBytes } from 'node:crypto';
import { newToken, tokenKey } from '../auth/tokens.ts';
import { DEMO } from '../demo/demo-data.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import type { Millis, Store } from '../store.ts';
import { API_KEY_PREFIX, WEBHOOK_SECRET_PREFIX } from './api-scopes.ts';
import { DISPATCH_TEXTS } from './webhook-dispatcher.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** XUIDs of the demo players (the directory's first ones). */
const xuid = (index: number) => String(2535400000000000 + index * 7919);

/**
 * The demo account's API keys, webhooks and recent calls, so the API screen shows something from the first start.
 * The keys' whole values are random and thrown away: like every key, they can't be read back, so nobody can call
 * with them. Both webhooks are paused: any address that passes the checks is on the internet, and the demo never
 * posts there.
 */
export function seedDemoApi(store: Store, box: SecretBox, now: Millis): void {
  const accountId = DEMO.accounts.main;
  const { island, scorched, ragnarok } = DEMO.servers;
  const key = (name: string, fields: { scopes: string[]; serverIds: string[] | null; ipAllow?: string[]; disabled?: boolean; lastUsedAgo: number | null; madeAgo: number }) => {
    const token = newToken(API_KEY_PREFIX);
    return store.api.addKey({
      accountId,
      name,
      prefix: token.slice(0, API_KEY_PREFIX.length + 6),
      scopes: fields.scopes,
      serverIds: fields.serverIds,
      ipAllow: fields.ipAllow ?? null,
      disabled: fields.disabled ?? false,
      lastUsedAt: fields.lastUsedAgo === null ? null : now - fields.lastUsedAgo,
      lastUsedIp: fields.lastUsedAgo === null ? null : (fields.ipAllow?.[0] ?? '198.51.100.24'),
      createdBy: 'anna',
      createdAt: now - fields.madeAgo,
    }, tokenKey(token));
  };
  const discord = key('Discord bot', {
    scopes: ['players.read', 'points.read', 'points.write', 'server.chat', 'webhooks', 'webhooks.chat', 'webhooks.kits'],
    serverIds: null, lastUsedAgo: 12 * MINUTE, madeAgo: 40 * DAY,
  });
  key('Website shop', {
    scopes: ['players.read', 'deliver.items', 'deliver.dinos', 'deliver.kits', 'points.read', 'points.write'],
    serverIds: [island, scorched], ipAllow: ['203.0.113.7'], lastUsedAgo: 3 * HOUR, madeAgo: 25 * DAY,
  });
  key('Old tracker', { scopes: ['players.read'], serverIds: [ragnarok], disabled: true, lastUsedAgo: 30 * DAY, madeAgo: 90 * DAY });

  const hook = (url: string, events: string[], made: { key: { id: string; name: string } | null; ago: number }, state: { failures: number; lastError: string | null }) =>
    store.api.addWebhook({
      accountId, url, events, key: made.key?.name ?? null, ...(made.key ? { keyId: made.key.id } : {}), createdAt: now - made.ago,
      disabled: true, ...state,
    }, box.seal(WEBHOOK_SECRET_PREFIX + randomBytes(24).toString('base64url')));
  hook('https://shop.example.com/ark-events', ['delivery.done', 'delivery.failed', 'points.changed'], { key: null, ago: 20 * DAY }, { failures: 0, lastError: null });
  hook('https://bot.example.net/ark-events', ['player.joined', 'player.left', 'chat.message', 'kit.used'], { key: discord, ago: 35 * DAY },
    { failures: 20, lastError: DISPATCH_TEXTS.paused('The address answered 503.') });

  const calls: [number, string, string, string, string | null, number | null, string][] = [
    [6 * DAY, 'Website shop', 'deliver.kits', 'done', island, 12, 'kit starter'],
    [5 * DAY, 'Discord bot', 'points.give', 'done', null, 4, '+100, balance 100'],
    [4 * DAY, 'Website shop', 'deliver.items', 'failed', scorched, 9, "That player isn't on that server now."],
    [3 * DAY, 'Website shop', 'deliver.items', 'done', scorched, 9, '250 items'],
    [2 * DAY, 'Discord bot', 'server.broadcast', 'done', island, null, 'Double points this weekend!'],
    [30 * HOUR, 'Discord bot', 'points.move', 'done', null, 21, `50 to XUID ${xuid(4)}`],
    [20 * HOUR, 'Website shop', 'deliver.dinos', 'done', island, 30, '1 dino'],
    [5 * HOUR, 'Discord bot', 'points.take', 'failed', null, 15, 'The player has only 20 points.'],
    [3 * HOUR, 'Website shop', 'deliver.kits', 'done', scorched, 44, 'kit builder'],
    [12 * MINUTE, 'Discord bot', 'server.message', 'done', island, 12, 'Your order is on its way'],
  ];
  for (const [ago, keyName, action, status, serverId, player, detail] of calls) {
    store.api.addCall({ accountId, at: now - ago, key: keyName, action, status, serverId, xuid: player === null ? null : xuid(player), detail, rawDetail: null });
  }
}
