import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { requirePermission } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { checkGiveaway, checkHunt, checkPool } from '../events/event-bodies.ts';
import type { EventRunner } from '../events/runner.ts';
import { nextRunAfter } from '../events/schedule.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { namedVersion, saveVersioned } from '../http/record-version.ts';
import type { EventRecord, EventRecordKind } from '../store.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import { eventRecordView, poolView } from '../views/events.ts';
import { EVENT_RIGHTS_TEXTS } from './events.ts';

export const EVENT_RECORD_TEXTS = {
  notFound: { hunt: "There's no hunt with this id on your account.", giveaway: "There's no giveaway with this id on your account.", pool: "There's no loot pool with this id on your account." },
  notYourServer: (id: string) => `The server ${id} isn't one of your servers.`,
  notYourPool: "That loot pool isn't on your account. Pick one of your pools.",
} as const;

const PATHS: Readonly<Record<EventRecordKind, string>> = { hunt: '/account/hunts', giveaway: '/account/giveaways', pool: '/account/loot-pools' };

/**
 * Creating, changing, running and deleting loot pools, hunts and giveaways. Events are account-wide: every change
 * needs `events.edit` (or the owner) on every server. Only the fields a user may set are stored; run times are the
 * service's.
 */
export function registerEventRecordRoutes(router: Router, deps: Deps, runner: EventRunner): void {
  const { store } = deps;
  const requireEdit = (auth: AccountAuth) =>
    requirePermission(auth.user, 'events.edit', { everyServer: true }, { noKey: EVENT_RIGHTS_TEXTS.noKey, accountWide: EVENT_RIGHTS_TEXTS.accountWide });
  const recordOf = (kind: EventRecordKind, ctx: RequestContext, auth: AccountAuth): EventRecord => {
    const record = store.eventRecords[kind].get(ctx.params.id ?? '');
    if (!record || record.accountId !== auth.account.id) throw notFound(EVENT_RECORD_TEXTS.notFound[kind]);
    return record;
  };
  const requireServer = (auth: AccountAuth, id: string) => {
    const server = store.servers.get(id);
    if (!server || server.accountId !== auth.account.id) throw badRequest(EVENT_RECORD_TEXTS.notYourServer(id));
  };
  const requirePool = (auth: AccountAuth, poolId: string | null, before: unknown) => {
    // A pool deleted since may stay named; a newly named one must be the account's.
    if (poolId === null || poolId === before) return;
    const pool = store.eventRecords.pool.get(poolId);
    if (!pool || pool.accountId !== auth.account.id) throw badRequest(EVENT_RECORD_TEXTS.notYourPool);
  };
  /** The service's run times: the next run only while switched on, the last one kept. */
  const withRunTimes = (fields: Record<string, unknown>, before: Record<string, unknown> | null): Record<string, unknown> => {
    const next: Record<string, unknown> = { ...fields };
    if (typeof before?.lastRunAt === 'string') next.lastRunAt = before.lastRunAt;
    if (fields.enabled === true) {
      const same = before !== null && before.enabled === true && before.schedule === fields.schedule && before.everyHours === fields.everyHours && before.dailyAt === fields.dailyAt;
      next.nextRunAt = same && typeof before.nextRunAt === 'string' ? before.nextRunAt : new Date(nextRunAfter(fields as never, deps.clock.now())).toISOString();
    }
    return next;
  };
  const add = (kind: EventRecordKind, accountId: string, fields: Record<string, unknown>): { record: EventRecord; version: number } => {
    const record: EventRecord = { id: store.newId(kind === 'giveaway' ? 'give' : kind), accountId, fields };
    store.transaction(() => store.saveEventRecord(kind, record));
    return { record, version: FIRST_VERSION };
  };
  /** Writes over a record that still exists (never bringing back one deleted meanwhile), checking the version named. */
  const update = (kind: EventRecordKind, ctx: RequestContext, body: unknown, record: EventRecord, fields: Record<string, unknown>) => {
    const saved: EventRecord = { ...record, fields };
    const { version } = saveVersioned(store, { accountId: record.accountId, kind, id: record.id }, namedVersion(ctx, body), () => {
      if (!store.updateEventRecord(kind, saved)) throw notFound(EVENT_RECORD_TEXTS.notFound[kind]);
    });
    return { record: saved, version };
  };
  const drop = (kind: EventRecordKind, record: EventRecord) =>
    store.transaction(() => {
      store.dropEventRecord(kind, record.id);
      store.versions.drop(record.accountId, kind, record.id);
    });

  // Loot pools.
  router.post(PATHS.pool, withAccount(deps, async (ctx, auth) => {
    requireEdit(auth);
    const { record, version } = add('pool', auth.account.id, checkPool(await ctx.body()));
    return ok(poolView(record, version));
  }));
  router.patch(`${PATHS.pool}/:id`, withAccount(deps, async (ctx, auth) => {
    requireEdit(auth);
    // The body first: the record is looked up and written only once it has arrived, so one deleted meanwhile stays deleted.
    const body = await ctx.body();
    const record = recordOf('pool', ctx, auth);
    const saved = update('pool', ctx, body, record, checkPool(body));
    return ok(poolView(saved.record, saved.version));
  }));
  router.delete(`${PATHS.pool}/:id`, withAccount(deps, (ctx, auth) => {
    requireEdit(auth);
    // Hunts and giveaways naming it stay as they are: their runs fail saying the pool was deleted, never give nothing as done.
    drop('pool', recordOf('pool', ctx, auth));
    return noContent();
  }));

  // Hunts and giveaways.
  for (const kind of ['hunt', 'giveaway'] as const) {
    const check = (body: unknown, auth: AccountAuth, before: Record<string, unknown> | null): Record<string, unknown> => {
      const fields = kind === 'hunt' ? checkHunt(body) : checkGiveaway(body);
      if ('serverId' in fields) requireServer(auth, fields.serverId);
      if ('serverIds' in fields) {
        const kept = Array.isArray(before?.serverIds) ? (before.serverIds as string[]) : [];
        for (const id of fields.serverIds ?? []) if (!kept.includes(id)) requireServer(auth, id);
      }
      requirePool(auth, fields.poolId, before?.poolId);
      return withRunTimes(fields, before);
    };
    router.post(PATHS[kind], withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      const { record, version } = add(kind, auth.account.id, check(await ctx.body(), auth, null));
      return ok(eventRecordView(record, true, version));
    }));
    router.patch(`${PATHS[kind]}/:id`, withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      const body = await ctx.body();
      const record = recordOf(kind, ctx, auth);
      const saved = update(kind, ctx, body, record, check(body, auth, record.fields));
      return ok(eventRecordView(saved.record, true, saved.version));
    }));
    router.post(`${PATHS[kind]}/:id/run`, withAccount(deps, (ctx, auth) => {
      requireEdit(auth);
      runner.run(kind, recordOf(kind, ctx, auth), auth.user.username);
      return noContent();
    }));
    router.delete(`${PATHS[kind]}/:id`, withAccount(deps, (ctx, auth) => {
      requireEdit(auth);
      drop(kind, recordOf(kind, ctx, auth));
      return noContent();
    }));
  }
}
