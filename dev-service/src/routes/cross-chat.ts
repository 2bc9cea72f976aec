import { withAccount } from '../auth/guard.ts';
import { hasPermission, requirePermission, type Grantee } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest } from '../http/errors.ts';
import { namedVersion, saveVersioned, withoutVersion } from '../http/record-version.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, text, type Check } from '../http/validate.ts';
import { registerWebhookTestRoute } from './webhook-test.ts';

export const CROSS_CHAT_TEXTS = {
  noKey: "You don't have permission to change cross-chat.",
  accountWide: 'Cross-chat covers all the account\'s servers, so only users with every server can change it.',
  badTag: "Tags are up to 16 letters, digits, spaces or . # & ' + - _",
  tooFewServers: 'Pick at least two servers to share chat between.',
  unknownServer: "One of the servers picked isn't one of the account's servers.",
  badWebhook: "That isn't a Discord webhook URL.",
} as const;

export const CROSS_CHAT_TAG = /^[A-Za-z0-9 .#&'+\-_]{1,16}$/;

export interface CrossChatSettings {
  enabled: boolean;
  serverIds: string[] | null;
  tags: Record<string, string>;
  showCharacter: boolean;
  showTribe: boolean;
  webhookUrl: string | null;
}

export function defaultCrossChat(): CrossChatSettings {
  return { enabled: false, serverIds: null, tags: {}, showCharacter: true, showTribe: false, webhookUrl: null };
}

const serverId: Check<string> = text({ max: 64 });

const serverList: Check<string[] | null> = (value, name) => {
  if (value === null) return null;
  if (!Array.isArray(value)) throw badRequest(`${name} must be null or a list.`);
  if (value.length > 500) throw badRequest(`${name} must have at most 500 entries.`);
  return [...new Set(value.map((id, index) => serverId(id, `${name}[${index}]`)))];
};

const tags: Check<Record<string, string>> = (value, name) => {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw badRequest(`${name} must be a JSON object.`);
  const entries = Object.entries(value as Record<string, unknown>);
  if (entries.length > 500) throw badRequest(`${name} must have at most 500 entries.`);
  const result: Record<string, string> = {};
  for (const [id, tag] of entries) {
    if (id.length === 0 || id.length > 64) throw badRequest(`${name} has a server id that is too long.`);
    const trimmed = text({ trim: true, max: 64 })(tag, `${name}.${id}`);
    if (trimmed === '') continue;
    if (!CROSS_CHAT_TAG.test(trimmed)) throw badRequest(CROSS_CHAT_TEXTS.badTag);
    result[id] = trimmed;
  }
  return result;
};

const webhook: Check<string | null> = (value, name) => {
  if (value === null) return null;
  const address = text({ trim: true, max: 500 })(value, name);
  if (address === '') return null;
  if (!parseDiscordWebhook(address)) throw badRequest(CROSS_CHAT_TEXTS.badWebhook);
  return address;
};

const shape = { enabled: bool, serverIds: serverList, tags, showCharacter: bool, showTribe: bool, webhookUrl: webhook };

function storedCrossChat(deps: Deps, accountId: string): CrossChatSettings {
  const row = deps.store.community.settingsOf(accountId, 'crosschat');
  if (!row) return defaultCrossChat();
  try {
    return checkBody(row, shape);
  } catch {
    return defaultCrossChat();
  }
}

/**
 * The servers a list may hold: the account's servers now, and ids already stored (servers removed since keep their
 * place, unseen). Only servers that still exist count towards the two a list needs.
 */
function checkServers(deps: Deps, accountId: string, sent: string[] | null, before: string[] | null): void {
  if (sent === null) return;
  const existing = new Set(deps.store.serversOf(accountId).map((server) => server.id));
  const kept = new Set(before ?? []);
  if (sent.some((id) => !existing.has(id) && !kept.has(id))) throw badRequest(CROSS_CHAT_TEXTS.unknownServer);
  if (sent.filter((id) => existing.has(id)).length < 2) throw badRequest(CROSS_CHAT_TEXTS.tooFewServers);
}

function mayEdit(user: Grantee): boolean {
  return hasPermission(user, 'moderation.edit') && user.serverIds === null;
}

/**
 * Cross-chat: one record per account. Every user of the account reads it; changing it needs `moderation.edit` (or
 * the owner) on every server, since it covers all the account's servers.
 */
export function registerCrossChatRoutes(router: Router, deps: Deps): void {
  router.get(
    '/account/cross-chat',
    withAccount(deps, (_ctx, auth) => {
      const settings = { ...storedCrossChat(deps, auth.account.id), version: deps.store.versions.versionOf(auth.account.id, 'crosschat', '') };
      if (mayEdit(auth.user)) return ok(settings);
      // The webhook's address belongs to those who may change it; the others only learn that one is set.
      return ok({ ...settings, webhookUrl: null, webhookSet: settings.webhookUrl !== null });
    }),
  );

  router.put(
    '/account/cross-chat',
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, 'moderation.edit', { everyServer: true }, { noKey: CROSS_CHAT_TEXTS.noKey, accountWide: CROSS_CHAT_TEXTS.accountWide });
      const body = await ctx.body();
      const data = withoutVersion(body);
      const stored = storedCrossChat(deps, auth.account.id);
      const onlySwitch = typeof data === 'object' && data !== null && !Array.isArray(data) && Object.keys(data).every((key) => key === 'enabled');
      let settings: CrossChatSettings;
      if (onlySwitch) {
        settings = { ...stored, enabled: checkBody(data, { enabled: bool }).enabled };
      } else {
        settings = checkBody(data, shape);
        checkServers(deps, auth.account.id, settings.serverIds, stored.serverIds);
      }
      const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind: 'crosschat', id: '' }, namedVersion(ctx, body), () =>
        deps.store.community.saveSettings(auth.account.id, 'crosschat', { ...settings }),
      );
      return ok({ ...settings, version });
    }),
  );

  registerWebhookTestRoute(router, deps, {
    path: '/account/cross-chat/test-webhook',
    kinds: { crosschat: 'chat from your servers will show up in this channel.' },
    permission: 'moderation.edit',
    noKey: CROSS_CHAT_TEXTS.noKey,
    accountWide: CROSS_CHAT_TEXTS.accountWide,
  });
}
