/** Every scope an API key can hold. */
export const API_SCOPES = [
  'players.read', 'deliver.items', 'deliver.dinos', 'deliver.kits', 'points.read', 'points.write', 'players.manage',
  'dinos.manage', 'moderation', 'server.chat', 'server.manage', 'tribes.manage', 'events.run', 'webhooks',
  'webhooks.chat', 'webhooks.kits', 'players.destructive', 'tribes.destroy', 'players.creative',
] as const;

export const WEBHOOK_EVENTS = [
  'player.joined', 'player.left', 'chat.message', 'kit.used', 'command.used', 'delivery.done', 'delivery.failed',
  'points.changed', 'tracker.osd', 'tracker.boss',
] as const;

export const API_KEY_PREFIX = 'fak_';
export const WEBHOOK_SECRET_PREFIX = 'whsec_';
export const MAX_API_KEYS = 10;
export const MAX_WEBHOOKS = 10;
