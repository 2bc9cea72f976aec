/** Every scope an API key can hold. */
export const API_SCOPES = [
  'players.read', 'deliver.items', 'deliver.dinos', 'deliver.kits', 'points.read', 'points.write', 'players.manage',
  'dinos.manage', 'moderation', 'server.chat', 'server.manage', 'tribes.manage', 'events.run', 'webhooks',
  'webhooks.chat', 'webhooks.kits', 'players.destructive', 'tribes.destroy', 'players.creative',
] as const;
export type ApiScope = (typeof API_SCOPES)[number];

export const WEBHOOK_EVENTS = [
  'player.joined', 'player.left', 'chat.message', 'kit.used', 'command.used', 'delivery.done', 'delivery.failed',
  'points.changed', 'tracker.osd', 'tracker.boss',
] as const;
export type WebhookEvent = (typeof WEBHOOK_EVENTS)[number];

/** Events that a key making a webhook needs a further scope for: chat lines and kit claims say more about players. */
export const EVENT_SCOPES: Partial<Record<WebhookEvent, ApiScope>> = { 'chat.message': 'webhooks.chat', 'kit.used': 'webhooks.kits' };

/** Daily limits of the dangerous actions, per account over the last 24 hours. */
export const DAILY_LIMITS = {
  'players.clear-inventory': { count: 20, what: 'inventory clears' },
  'tribes.destroy': { count: 5, what: 'tribe destructions' },
} as const;

export const API_KEY_PREFIX = 'fak_';
export const WEBHOOK_SECRET_PREFIX = 'whsec_';
export const MAX_API_KEYS = 10;
export const MAX_WEBHOOKS = 10;
