import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission, requirePermission, type Grantee } from '../auth/permissions.ts';
import { iso, isoOrNull } from '../clock.ts';
import { mapIs } from '../community/map-match.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { namedVersion, saveVersioned, withoutVersion } from '../http/record-version.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, listOf, oneOf, text, type Check } from '../http/validate.ts';
import type { BossRecord } from '../store/community.ts';

export const TRACKER_TEXTS = {
  noKey: "You don't have permission to change the trackers.",
  accountWide: "Trackers cover all the account's servers, so only users with every server can change them.",
  badWebhook: "That isn't a Discord webhook URL.",
  noWebhook: 'Add a Discord webhook first.',
  oneField: 'Send one of enabled, webhookUrl or rarities.',
  raritiesOsdOnly: 'Only the supply drop tracker has crates to pick.',
  unknownKind: 'There is no such tracker.',
} as const;

export const TRACKER_KINDS = ['osd', 'golem', 'icequeen'] as const;
export type TrackerKind = (typeof TRACKER_KINDS)[number];
export const CRATE_CODES = ['easy', 'medium', 'hard', 'legendary'] as const;
/** How many of the latest drops the screen gets. */
export const LATEST_DROPS = 25;

const TEST_LINES: Readonly<Record<TrackerKind, string>> = {
  osd: 'supply drops seen on Extinction will show up in this channel.',
  golem: 'the Lava Golem timer will show up in this channel.',
  icequeen: 'the Ice Queen timer will show up in this channel.',
};

interface Tracker {
  enabled: boolean;
  webhookUrl: string | null;
  rarities?: string[];
}

type Trackers = Record<TrackerKind, Tracker>;

const webhook: Check<string | null> = (value, name) => {
  if (value === null) return null;
  const address = text({ trim: true, max: 500 })(value, name);
  if (address === '') return null;
  if (!parseDiscordWebhook(address)) throw badRequest(TRACKER_TEXTS.badWebhook);
  return address;
};

/** The crates in the chooser's order, each once. */
const rarities: Check<string[]> = (value, name) => {
  const picked = new Set(listOf(oneOf(CRATE_CODES), CRATE_CODES.length * 2)(value, name));
  return CRATE_CODES.filter((code) => picked.has(code));
};

const trackerShape = { enabled: bool, webhookUrl: webhook };

function defaults(): Trackers {
  return {
    osd: { enabled: false, webhookUrl: null, rarities: ['hard', 'legendary'] },
    golem: { enabled: false, webhookUrl: null },
    icequeen: { enabled: false, webhookUrl: null },
  };
}

/** The account's trackers; a stored record that no longer reads falls back to the defaults, kind by kind. */
export function storedTrackers(deps: Pick<Deps, 'store'>, accountId: string): Trackers {
  const row = deps.store.community.settingsOf(accountId, 'trackers') ?? {};
  const result = defaults();
  for (const kind of TRACKER_KINDS) {
    try {
      const checked: Tracker = checkBody(row[kind], trackerShape);
      if (kind === 'osd') checked.rarities = rarities((row[kind] as { rarities?: unknown }).rarities ?? [], 'rarities');
      result[kind] = checked;
    } catch {
      // Keeps the default of that kind.
    }
  }
  return result;
}

function mayEdit(user: Grantee): boolean {
  return hasPermission(user, 'trackers.edit') && user.serverIds === null;
}

function trackerView(kind: TrackerKind, tracker: Tracker, editor: boolean) {
  // The webhook's address belongs to those who may change it; the others only learn that one is set.
  return { kind, ...tracker, webhookUrl: editor ? tracker.webhookUrl : null, webhookSet: tracker.webhookUrl !== null };
}

const numberOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

function kindOf(value: string | undefined): TrackerKind {
  if (!(TRACKER_KINDS as readonly string[]).includes(value ?? '')) throw notFound(TRACKER_TEXTS.unknownKind);
  return value as TrackerKind;
}

/**
 * Trackers: the supply drop tracker and the two Ragnarok boss trackers (one record per account), with the latest
 * drops from the log and the boss timers the bots last saw, both only of the servers the user covers. Changing a
 * tracker needs `trackers.edit` on every server.
 */
export function registerTrackerRoutes(router: Router, deps: Deps): void {
  const { store } = deps;
  const refusal = { noKey: TRACKER_TEXTS.noKey, accountWide: TRACKER_TEXTS.accountWide };
  const covers = (auth: AccountAuth, serverId: string) => auth.user.serverIds === null || auth.user.serverIds.includes(serverId);

  router.get(
    '/account/trackers',
    withAccount(deps, (_ctx, auth) => {
      const accountId = auth.account.id;
      const editor = mayEdit(auth.user);
      const trackers = storedTrackers(deps, accountId);
      const servers = store.serversOf(accountId).filter((server) => covers(auth, server.id));
      const drops = store.logs.page({ accountId, types: ['osd'], scope: auth.user.serverIds }, LATEST_DROPS, null).rows.map((row) => ({
        id: `log_${row.seq}`,
        at: iso(row.at),
        server: store.servers.get(row.serverId)?.name ?? (typeof row.data.serverName === 'string' ? row.data.serverName : ''),
        rarity: typeof row.data.rarity === 'string' ? row.data.rarity : '',
        lat: numberOr(row.data.lat, 0),
        lon: numberOr(row.data.lon, 0),
      }));
      const ragnarok = new Set(servers.filter((server) => mapIs(server.map, 'ragnarok')).map((server) => server.id));
      const bosses = store.community
        .bossesOf(accountId)
        .filter((boss) => ragnarok.has(boss.serverId))
        .map((boss: BossRecord) => ({ ...boss, readyAt: isoOrNull(boss.readyAt), checkedAt: isoOrNull(boss.checkedAt) }));
      return ok({
        trackers: TRACKER_KINDS.map((kind) => ({ ...trackerView(kind, trackers[kind], editor), version: store.versions.versionOf(accountId, 'tracker', kind) })),
        servers: servers.map((server) => ({ id: server.id, name: server.name, map: server.map })),
        drops,
        bosses,
      });
    }),
  );

  router.put(
    '/account/trackers/:kind',
    withAccount(deps, async (ctx, auth) => {
      const kind = kindOf(ctx.params.kind);
      requirePermission(auth.user, 'trackers.edit', { everyServer: true }, refusal);
      const sent = await ctx.body();
      const body = withoutVersion(sent);
      const keys = typeof body === 'object' && body !== null && !Array.isArray(body) ? Object.keys(body) : [];
      const field = keys.length === 1 ? keys[0] : undefined;
      const trackers = storedTrackers(deps, auth.account.id);
      const tracker = { ...trackers[kind] };
      if (field === 'enabled') {
        const { enabled } = checkBody(body, { enabled: bool });
        // Turning off is always possible; on needs somewhere to post.
        if (enabled && tracker.webhookUrl === null) throw badRequest(TRACKER_TEXTS.noWebhook);
        tracker.enabled = enabled;
      } else if (field === 'webhookUrl') {
        tracker.webhookUrl = checkBody(body, { webhookUrl: webhook }).webhookUrl;
        // Without a webhook there is nowhere to post, so the tracker stops rather than staying on in name.
        if (tracker.webhookUrl === null) tracker.enabled = false;
      } else if (field === 'rarities') {
        if (kind !== 'osd') throw badRequest(TRACKER_TEXTS.raritiesOsdOnly);
        tracker.rarities = checkBody(body, { rarities }).rarities;
      } else {
        throw badRequest(TRACKER_TEXTS.oneField);
      }
      const { version } = saveVersioned(store, { accountId: auth.account.id, kind: 'tracker', id: kind }, namedVersion(ctx, sent), () =>
        store.community.saveSettings(auth.account.id, 'trackers', { ...trackers, [kind]: tracker }),
      );
      return ok({ ...trackerView(kind, tracker, true), version });
    }),
  );

  router.post(
    '/account/trackers/:kind/test',
    withAccount(deps, async (ctx, auth) => {
      const kind = kindOf(ctx.params.kind);
      requirePermission(auth.user, 'trackers.edit', { everyServer: true }, refusal);
      checkBody(await ctx.body(), {});
      const stored = storedTrackers(deps, auth.account.id)[kind].webhookUrl;
      // The stored address is checked again: only Discord's own webhook addresses are ever posted to.
      const address = stored === null ? null : parseDiscordWebhook(stored);
      if (!address) throw badRequest(TRACKER_TEXTS.noWebhook);
      await deps.discord.post(address, { content: `Test post from ${auth.account.name}: ${TEST_LINES[kind]}`, allowed_mentions: { parse: [] } });
      return noContent();
    }),
  );
}
