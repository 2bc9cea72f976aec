import { withAccount } from '../auth/guard.ts';
import { hasPermission, requirePermission, type Grantee } from '../auth/permissions.ts';
import { boostActive } from '../community/boost-times.ts';
import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { namedVersion, saveVersioned } from '../http/record-version.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, integer, isoTime, listOf, nullable, numberIn, oneOf, text, type Check } from '../http/validate.ts';
import { storedEconomy } from './economy.ts';
import { registerWebhookTestRoute } from './webhook-test.ts';

export const BOOST_TEXTS = {
  noKey: "You don't have permission to change points boosts.",
  accountWide: 'Boosts count on all the account\'s servers, so only users with every server can change them.',
  noName: 'Give it a name.',
  noTimes: 'Pick when it starts and ends.',
  endBeforeStart: 'It has to end after it starts.',
  sameTimes: 'The start and end times have to differ (00:00 to 23:59 for all day).',
  noDays: 'Pick at least one day.',
  badWebhook: "That isn't a Discord webhook URL.",
  unknownServer: "One of the servers picked isn't one of the account's servers.",
  notFound: 'That boost no longer exists.',
} as const;

const webhook: Check<string | null> = (value, name) => {
  if (value === null) return null;
  const address = text({ trim: true, max: 500 })(value, name);
  if (address === '') return null;
  if (!parseDiscordWebhook(address)) throw badRequest(BOOST_TEXTS.badWebhook);
  return address;
};

const days: Check<number[]> = (value, name) => [...new Set(listOf(integer(0, 6), 7)(value, name))];

const shape = {
  name: text({ max: 64 }),
  multiplier: numberIn(1.01, 20),
  repeat: oneOf(['weekly', 'daily', 'once'] as const),
  days,
  startMin: integer(0, 1439),
  endMin: integer(0, 1439),
  startsAt: nullable(isoTime),
  endsAt: nullable(isoTime),
  serverIds: nullable(listOf(text({ max: 64 }), 500)),
  announce: bool,
  webhookUrl: webhook,
  enabled: bool,
};

export interface BoostFields {
  name: string;
  multiplier: number;
  repeat: 'weekly' | 'daily' | 'once';
  days: number[];
  startMin: number;
  endMin: number;
  startsAt: number | null;
  endsAt: number | null;
  serverIds: string[] | null;
  announce: boolean;
  webhookUrl: string | null;
  enabled: boolean;
}

/** Checks a boost as the screen sends it, with the rules the editor shows; answers only the known fields. */
export function checkBoost(body: unknown, accountServers: ReadonlySet<string>): BoostFields {
  const boost: BoostFields = checkBody(body, shape);
  if (boost.name.trim() === '') throw badRequest(BOOST_TEXTS.noName);
  if (boost.repeat === 'once') {
    if (boost.startsAt === null || boost.endsAt === null) throw badRequest(BOOST_TEXTS.noTimes);
    if (boost.endsAt <= boost.startsAt) throw badRequest(BOOST_TEXTS.endBeforeStart);
  } else if (boost.startMin === boost.endMin) {
    throw badRequest(BOOST_TEXTS.sameTimes);
  }
  if (boost.repeat === 'weekly' && boost.days.length === 0) throw badRequest(BOOST_TEXTS.noDays);
  if (boost.serverIds?.some((id) => !accountServers.has(id))) throw badRequest(BOOST_TEXTS.unknownServer);
  return boost;
}

/** A stored boost's fields, or null when the row no longer reads as a boost. */
export function readBoost(fields: Record<string, unknown>): BoostFields | null {
  try {
    return checkBody(
      { ...fields, startsAt: isoOrNull(fields.startsAt), endsAt: isoOrNull(fields.endsAt) },
      shape,
    );
  } catch {
    return null;
  }
}

const isoOrNull = (value: unknown) => (typeof value === 'number' ? new Date(value).toISOString() : value);

function mayEdit(user: Grantee): boolean {
  return hasPermission(user, 'economy.edit') && user.serverIds === null;
}

/**
 * Points boosts. Every user of the account reads them (with whether each runs now, in the economy's time zone);
 * changing them needs `economy.edit` (or the owner) on every server, since points are shared by all servers.
 */
export function registerBoostRoutes(router: Router, deps: Deps): void {
  const refusal = { noKey: BOOST_TEXTS.noKey, accountWide: BOOST_TEXTS.accountWide };
  const serversOf = (accountId: string) => new Set(deps.store.serversOf(accountId).map((server) => server.id));

  router.get(
    '/account/boosts',
    withAccount(deps, (_ctx, auth) => {
      const { timezone } = storedEconomy(deps, auth.account.id).settings;
      const now = deps.clock.now();
      const editor = mayEdit(auth.user);
      const versions = deps.store.versions.versionsOf(auth.account.id, 'boost');
      const list = [];
      for (const stored of deps.store.community.boosts(auth.account.id)) {
        const boost = readBoost(stored.fields);
        if (!boost) continue;
        const view = {
          id: stored.id,
          ...boost,
          startsAt: boost.startsAt === null ? null : new Date(boost.startsAt).toISOString(),
          endsAt: boost.endsAt === null ? null : new Date(boost.endsAt).toISOString(),
          activeNow: boostActive(boost, now, timezone),
          version: versions.get(stored.id) ?? FIRST_VERSION,
        };
        // The webhook's address belongs to those who may change it; the others only learn that one is set.
        list.push(editor ? view : { ...view, webhookUrl: null, webhookSet: boost.webhookUrl !== null });
      }
      return ok(list);
    }),
  );

  router.post(
    '/account/boosts',
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, 'economy.edit', { everyServer: true }, refusal);
      const boost = checkBoost(await ctx.body(), serversOf(auth.account.id));
      const id = deps.store.community.addBoost(auth.account.id, { ...boost });
      return ok({ id });
    }),
  );

  router.put(
    '/account/boosts/:id',
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, 'economy.edit', { everyServer: true }, refusal);
      const body = await ctx.body();
      const boost = checkBoost(body, serversOf(auth.account.id));
      const id = ctx.params.id ?? '';
      saveVersioned(deps.store, { accountId: auth.account.id, kind: 'boost', id }, namedVersion(ctx, body), () => {
        if (!deps.store.community.saveBoost(auth.account.id, id, { ...boost })) throw notFound(BOOST_TEXTS.notFound);
      });
      return noContent();
    }),
  );

  router.delete(
    '/account/boosts/:id',
    withAccount(deps, (ctx, auth) => {
      requirePermission(auth.user, 'economy.edit', { everyServer: true }, refusal);
      const id = ctx.params.id ?? '';
      deps.store.transaction(() => {
        if (!deps.store.community.dropBoost(auth.account.id, id)) throw notFound(BOOST_TEXTS.notFound);
        deps.store.versions.drop(auth.account.id, 'boost', id);
      });
      return noContent();
    }),
  );

  registerWebhookTestRoute(router, deps, {
    path: '/account/boosts/test-webhook',
    kinds: { boost: 'boost starts and ends will show up in this channel.' },
    permission: 'economy.edit',
    ...refusal,
  });
}
