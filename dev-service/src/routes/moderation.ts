import { withAccount } from '../auth/guard.ts';
import { hasPermission, requirePermission, type Grantee } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest } from '../http/errors.ts';
import { namedVersion, saveVersioned, withoutVersion } from '../http/record-version.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, integer, text, type Check } from '../http/validate.ts';
import type { CommunitySettingsKind } from '../store/community.ts';
import { registerWebhookTestRoute } from './webhook-test.ts';

export const MODERATION_TEXTS = {
  noKey: "You don't have permission to change the moderation filters.",
  accountWide: "The filters cover all the account's servers, so only users with every server can change them.",
  banOrder: 'The ban has to come at more strikes than the kick.',
  noWarning: 'Write the warning the player gets before a kick.',
  badPrefix: 'Letters, digits and _ only, up to 16.',
  tooManyWords: 'Up to 500 words in a list.',
  badWebhook: "That isn't a Discord webhook URL.",
} as const;

/** How many of the latest actions the screen gets. */
export const RECENT_ACTIONS = 50;

const webhook: Check<string | null> = (value, name) => {
  if (value === null) return null;
  const address = text({ trim: true, max: 500 })(value, name);
  if (address === '') return null;
  if (!parseDiscordWebhook(address)) throw badRequest(MODERATION_TEXTS.badWebhook);
  return address;
};

/** The most words a list keeps, and the most entries a list may be sent with (blanks and repeats included). */
export const MAX_WORDS = 500;
const MAX_SENT_WORDS = 2 * MAX_WORDS;

/**
 * A word list: trimmed entries, no empty ones, no repeats (exact), at most 500. Entries may hold commas. The count is
 * checked before any entry is looked at, so an oversized list costs nothing.
 */
const words: Check<string[]> = (value, name) => {
  if (!Array.isArray(value)) throw badRequest(`${name} must be a list.`);
  if (value.length > MAX_SENT_WORDS) throw badRequest(MODERATION_TEXTS.tooManyWords);
  const kept = new Set<string>();
  for (const [index, entry] of value.entries()) {
    const trimmed = text({ trim: true, max: 100 })(entry, `${name}[${index}]`);
    if (trimmed !== '') kept.add(trimmed);
  }
  if (kept.size > MAX_WORDS) throw badRequest(MODERATION_TEXTS.tooManyWords);
  return [...kept];
};

const warnText: Check<string> = (value, name) => {
  const trimmed = text({ trim: true, max: 200 })(value, name);
  if (trimmed === '') throw badRequest(MODERATION_TEXTS.noWarning);
  return trimmed;
};

const prefix: Check<string> = (value, name) => {
  const trimmed = text({ trim: true, max: 64 })(value, name);
  if (!/^[A-Za-z0-9_]{1,16}$/.test(trimmed)) throw badRequest(MODERATION_TEXTS.badPrefix);
  return trimmed;
};

const chatShape = {
  enabled: bool,
  words,
  allow: words,
  kickAt: integer(0, 50),
  banAt: integer(0, 50),
  resetHours: integer(1, 8760),
  warnText,
  dodges: bool,
  webhookUrl: webhook,
};
const namesShape = { enabled: bool, words, prefix, webhookUrl: webhook };

export function defaultChatFilter() {
  return { enabled: false, words: [], allow: [], kickAt: 3, banAt: 5, resetHours: 24, warnText: 'Watch your language.', dodges: true, webhookUrl: null };
}

export function defaultNameFilter() {
  return { enabled: false, words: [], prefix: 'Survivor', webhookUrl: null };
}

function checkChat(body: unknown) {
  const chat = checkBody(body, chatShape);
  if (chat.kickAt > 0 && chat.banAt > 0 && chat.banAt <= chat.kickAt) throw badRequest(MODERATION_TEXTS.banOrder);
  return chat;
}

const filters = {
  chat: { kind: 'chatFilter', check: checkChat, defaults: defaultChatFilter },
  names: { kind: 'nameFilter', check: (body: unknown) => checkBody(body, namesShape), defaults: defaultNameFilter },
} as const satisfies Record<string, { kind: CommunitySettingsKind; check: (body: unknown) => Record<string, unknown>; defaults: () => Record<string, unknown> }>;

function stored(deps: Deps, accountId: string, which: keyof typeof filters): Record<string, unknown> {
  const filter = filters[which];
  const row = deps.store.community.settingsOf(accountId, filter.kind);
  if (!row) return filter.defaults();
  try {
    return filter.check(row);
  } catch {
    return filter.defaults();
  }
}

function mayEdit(user: Grantee): boolean {
  return hasPermission(user, 'moderation.edit') && user.serverIds === null;
}

const iso = (at: number) => new Date(at).toISOString();
const textOr = (value: unknown, fallback: string | null): string | null => (typeof value === 'string' && value !== '' ? value : fallback);

/**
 * The chat and name filters (one record each per account) and the latest moderation actions from the log. Every
 * user of the account reads them (the actions only of its servers); changing a filter needs `moderation.edit` (or
 * the owner) on every server.
 */
export function registerModerationRoutes(router: Router, deps: Deps): void {
  const refusal = { noKey: MODERATION_TEXTS.noKey, accountWide: MODERATION_TEXTS.accountWide };

  router.get(
    '/account/moderation',
    withAccount(deps, (_ctx, auth) => {
      const accountId = auth.account.id;
      const editor = mayEdit(auth.user);
      // Webhook addresses belong to those who may change them; the others only learn that one is set.
      const shown = (record: Record<string, unknown>) => (editor ? record : { ...record, webhookUrl: null, webhookSet: record.webhookUrl !== null });
      const serverName = (id: string) => deps.store.servers.get(id)?.name ?? null;
      const rows = deps.store.logs.page({ accountId, types: ['moderation'], scope: auth.user.serverIds }, RECENT_ACTIONS, null).rows;
      const actions = rows.map((row) => ({
        id: `log_${row.seq}`,
        at: iso(row.at),
        server: row.serverId === '' ? null : serverName(row.serverId),
        implant: textOr(row.data.implant, '') ?? '',
        name: textOr(row.data.name, null),
        action: textOr(row.data.action, '') ?? '',
        word: textOr(row.data.word, '') ?? '',
        kind: textOr(row.data.kind, 'chat') ?? 'chat',
        text: textOr(row.data.text, '') ?? '',
        detail: textOr(row.data.detail, null),
        rawDetail: textOr(row.data.raw, null),
      }));
      const versioned = (which: keyof typeof filters) => ({ ...shown(stored(deps, accountId, which)), version: deps.store.versions.versionOf(accountId, filters[which].kind, '') });
      return ok({ chat: versioned('chat'), names: versioned('names'), actions });
    }),
  );

  for (const which of ['chat', 'names'] as const) {
    router.put(
      `/account/moderation/${which}`,
      withAccount(deps, async (ctx, auth) => {
        requirePermission(auth.user, 'moderation.edit', { everyServer: true }, refusal);
        const body = await ctx.body();
        const data = withoutVersion(body);
        const onlySwitch = typeof data === 'object' && data !== null && !Array.isArray(data) && Object.keys(data).every((key) => key === 'enabled');
        // The on switch sends `enabled` alone and changes nothing else.
        const record = onlySwitch ? { ...stored(deps, auth.account.id, which), enabled: checkBody(data, { enabled: bool }).enabled } : filters[which].check(data);
        const { kind } = filters[which];
        const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind, id: '' }, namedVersion(ctx, body), () =>
          deps.store.community.saveSettings(auth.account.id, kind, record),
        );
        return ok({ ...record, version });
      }),
    );
  }

  registerWebhookTestRoute(router, deps, {
    path: '/account/moderation/test-webhook',
    kinds: { chat: "the chat filter's warnings, kicks and bans will show up in this channel.", names: 'renamed players will show up in this channel.' },
    permission: 'moderation.edit',
    ...refusal,
  });
}
