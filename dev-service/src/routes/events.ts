import { withAccount } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import type { EventRecord, EventRecordKind } from '../store.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import { eventRecordView, eventRunView, feedServerView, poolView } from '../views/events.ts';
import { registerWebhookTestRoute } from './webhook-test.ts';

/** Runs the feed lists, newest first. */
export const FEED_RUNS = 100;

export const EVENT_RIGHTS_TEXTS = {
  noKey: "You don't have permission to change events.",
  accountWide: 'Events are set up for the whole account, so only users with every server can change them.',
} as const;

/**
 * The events feed of the hunt, giveaway and loot pool screens, and the test of their Discord webhook. Every user of
 * the account may read the feed; changing events needs `events.edit` (or the owner) on every server.
 */
export function registerEventRoutes(router: Router, deps: Deps): void {
  const { store } = deps;

  router.get(
    '/account/events',
    withAccount(deps, (_ctx, auth) => {
      const accountId = auth.account.id;
      const mayEdit = hasPermission(auth.user, 'events.edit') && auth.user.serverIds === null;
      // A user limited to some servers sees the events that run on one of them, and only those servers.
      const own = auth.user.serverIds;
      const covers = (id: unknown) => own === null || (typeof id === 'string' && own.includes(id));
      const hunts = store.eventRecordsOf('hunt', accountId).filter((record) => covers(record.fields.serverId));
      const giveaways = store
        .eventRecordsOf('giveaway', accountId)
        .filter((record) => own === null || !Array.isArray(record.fields.serverIds) || record.fields.serverIds.some(covers));
      const shown = new Set([...hunts, ...giveaways].map((record) => record.id));
      const versionOf = (kind: EventRecordKind) => {
        const versions = store.versions.versionsOf(accountId, kind);
        return (record: EventRecord) => versions.get(record.id) ?? FIRST_VERSION;
      };
      const version = { hunt: versionOf('hunt'), giveaway: versionOf('giveaway'), pool: versionOf('pool') };
      return ok({
        hunts: hunts.map((record) => eventRecordView(record, mayEdit, version.hunt(record))),
        giveaways: giveaways.map((record) => eventRecordView(record, mayEdit, version.giveaway(record))),
        pools: store.eventRecordsOf('pool', accountId).map((record) => poolView(record, version.pool(record))),
        runs: store.eventRunsOf(accountId).filter((run) => shown.has(run.refId)).slice(0, FEED_RUNS).map(eventRunView),
        servers: store.serversOf(accountId).filter((server) => covers(server.id)).map(feedServerView),
      });
    }),
  );

  registerWebhookTestRoute(router, deps, {
    path: '/account/events/test-webhook',
    kinds: {
      box: 'scavenger hunt posts (loot in a storage box) will show up in this channel.',
      purlovia: 'scavenger hunt posts (loot in a buried Purlovia) will show up in this channel.',
      giveaway: 'giveaway openings and winners will show up in this channel.',
    },
    permission: 'events.edit',
    noKey: EVENT_RIGHTS_TEXTS.noKey,
    accountWide: EVENT_RIGHTS_TEXTS.accountWide,
  });
}
