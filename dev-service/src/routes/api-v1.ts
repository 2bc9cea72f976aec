import { DAILY_LIMITS, EVENT_SCOPES, WEBHOOK_EVENTS, type ApiScope } from '../api/api-scopes.ts';
import { keyServer, withKey, type KeyCaller } from '../api/key-guard.ts';
import { addWebhook } from '../api/new-webhook.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { gameCatalog } from '../game-catalog.ts';
import { badRequest, conflict, HttpError, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { bool, checkBody, integer, listOf, objectOf, oneOf, optional, queryInteger, text, type Checked, type Shape } from '../http/validate.ts';
import type { Player } from '../store/players.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import { webhookView, type ApiRouteOptions } from './api-views.ts';

export const V1_TEXTS = {
  notOn: "That player isn't on that server now.",
  neverSeen: "That player hasn't been seen on that server.",
  noPlayer: 'No player with that XUID has been seen on the servers this key reaches.',
  badXuid: 'xuid must be the digits of an Xbox user id.',
  unknownItem: (blueprint: string) => `${blueprint} isn't an item of the game catalog.`,
  unknownDino: (blueprint: string) => `${blueprint} isn't a creature of the game catalog.`,
  bossDino: "Bosses and titans can't be delivered.",
  noKit: 'There is no kit with that name on this server.',
  tooFewPoints: (points: number) => `The player has only ${points} points.`,
  samePlayer: 'Points move between two different players.',
  nameNeeded: 'name is required for a rename.',
  dailyLimit: (limit: number, what: string) => `This account has used its ${limit} ${what} of the last 24 hours. Try again later.`,
  noEvent: 'There is no such hunt or giveaway on the servers this key reaches.',
  noWebhook: 'There is no webhook made through this key with that id.',
  eventScope: (event: string, scope: string) => `This key needs the ${scope} scope for ${event}.`,
} as const;

const XUID = /^\d{1,20}$/;
const xuid = (value: unknown, name: string): string => {
  const checked = text({ max: 20 })(value, name);
  if (!XUID.test(checked)) throw badRequest(V1_TEXTS.badXuid);
  return checked;
};
const serverId = text({ min: 1, max: 64 });
/** Blueprints of bosses and titans: never delivered, whatever the catalog holds. */
const BOSS_OR_TITAN = /\/Bosses?\/|Boss_Character|(?:Forest|Ice|Desert|King|Cave)Titan|\/Titan_Character/i;

/**
 * One game action of `/v1`: checked, refused when the player is not where it must be, then carried out by the
 * server's bot. This stand-in records it in the call log as done; refusals about the game (player not on, daily
 * limit) are recorded as failed, so the owner sees them too.
 */
interface GameAction<S extends Shape> {
  /** The action's name in the call log. */
  readonly action: (input: Checked<S>) => string;
  /** Whether the player named by `xuid` must be on the server now, or only have been seen there. */
  readonly player?: (input: Checked<S>) => 'online' | 'seen';
  /** Further checks of the body (400), with the caller for what depends on the key. */
  readonly check?: (input: Checked<S>, caller: KeyCaller) => void;
  readonly detail: (input: Checked<S>) => string;
}

/** Path, scope and body first, so the body alone gives the input's type to what follows. */
type Register = <S extends Shape>(path: string, scope: ApiScope, body: S) => (action: GameAction<S>) => void;

const itemList = listOf(objectOf({ blueprint: text({ min: 1, max: 300 }), quantity: integer(1, 10_000), quality: optional(integer(0, 100)) }), 50);
const dinoList = listOf(objectOf({ blueprint: text({ min: 1, max: 300 }), level: integer(1, 500) }), 10);

function registerGameActions(deps: Deps, gameAction: Register): void {
  const catalog = gameCatalog();
  gameAction('/v1/deliveries/items', 'deliver.items', { serverId, xuid, items: itemList })({
    action: () => 'deliver.items',
    player: () => 'online',
    check: (input) => {
      if (input.items.length === 0) throw badRequest('items must not be empty.');
      for (const item of input.items) if (!catalog.items.has(item.blueprint)) throw badRequest(V1_TEXTS.unknownItem(item.blueprint));
    },
    detail: (input) => `${input.items.reduce((sum, item) => sum + item.quantity, 0)} items`,
  });
  gameAction('/v1/deliveries/dinos', 'deliver.dinos', { serverId, xuid, dinos: dinoList })({
    action: () => 'deliver.dinos',
    player: () => 'online',
    check: (input) => {
      if (input.dinos.length === 0) throw badRequest('dinos must not be empty.');
      for (const dino of input.dinos) {
        if (BOSS_OR_TITAN.test(dino.blueprint)) throw badRequest(V1_TEXTS.bossDino);
        if (!catalog.species.has(dino.blueprint)) throw badRequest(V1_TEXTS.unknownDino(dino.blueprint));
      }
    },
    detail: (input) => `${input.dinos.length} ${input.dinos.length === 1 ? 'dino' : 'dinos'}`,
  });
  gameAction('/v1/deliveries/kits', 'deliver.kits', { serverId, xuid, kit: text({ trim: true, min: 1, max: 32 }) })({
    action: () => 'deliver.kits',
    player: () => 'online',
    check: (input, caller) => {
      const kit = deps.store.rewards.listOf('kit', caller.account.id).find((entry) => entry.fields.name === input.kit);
      const servers = kit?.fields.serverIds;
      const reaches = servers === null || (Array.isArray(servers) && servers.includes(input.serverId));
      if (!kit || kit.fields.enabled !== true || !reaches) throw badRequest(V1_TEXTS.noKit);
    },
    detail: (input) => `kit ${input.kit}`,
  });
  gameAction('/v1/players/actions', 'players.manage', { serverId, xuid, action: oneOf(['xp', 'engrams', 'ascend', 'kill', 'cryopod', 'mindwipe'] as const), amount: optional(integer(1, 1_000_000_000)) })({
    action: (input) => `players.${input.action}`,
    player: () => 'online',
    detail: (input) => (input.amount === undefined ? input.action : `${input.action} ${input.amount}`),
  });
  gameAction('/v1/dinos/actions', 'dinos.manage', { serverId, xuid, action: oneOf(['colour', 'imprint'] as const), region: optional(integer(0, 5)), colour: optional(integer(0, 255)) })({
    action: (input) => `dinos.${input.action}`,
    player: () => 'online',
    check: (input) => {
      if (input.action === 'colour' && (input.region === undefined || input.colour === undefined)) throw badRequest('region and colour are required for a colour change.');
    },
    detail: (input) => (input.action === 'colour' ? `region ${input.region ?? 0} colour ${input.colour ?? 0}` : 'imprint 100%'),
  });
  gameAction('/v1/moderation', 'moderation', { serverId, xuid, action: oneOf(['kick', 'ban', 'unban', 'rename', 'whitelist'] as const), name: optional(text({ trim: true, min: 1, max: 40 })), reason: optional(text({ trim: true, max: 200 })) })({
    action: (input) => `moderation.${input.action}`,
    player: (input) => (input.action === 'kick' || input.action === 'rename' ? 'online' : 'seen'),
    check: (input) => {
      if (input.action === 'rename' && input.name === undefined) throw badRequest(V1_TEXTS.nameNeeded);
    },
    detail: (input) => [input.action === 'rename' ? `to ${input.name ?? ''}` : '', input.reason ?? ''].filter(Boolean).join(': ') || input.action,
  });
  gameAction('/v1/broadcast', 'server.chat', { serverId, message: text({ trim: true, min: 1, max: 200 }) })({
    action: () => 'server.broadcast',
    detail: (input) => input.message,
  });
  gameAction('/v1/messages', 'server.chat', { serverId, xuid, message: text({ trim: true, min: 1, max: 200 }) })({
    action: () => 'server.message',
    player: () => 'online',
    detail: (input) => input.message,
  });
  gameAction('/v1/server-actions', 'server.manage', { serverId, action: oneOf(['time', 'save', 'wild-dino-wipe'] as const), time: optional(text({ max: 5 })) })({
    action: (input) => `server.${input.action}`,
    check: (input) => {
      if (input.action === 'time' && !/^([01]\d|2[0-3]):[0-5]\d$/.test(input.time ?? '')) throw badRequest('time must be HH:MM for a time change.');
    },
    detail: (input) => (input.action === 'time' ? `time ${input.time ?? ''}` : input.action),
  });
  gameAction('/v1/tribes/actions', 'tribes.manage', { serverId, tribe: text({ trim: true, min: 1, max: 60 }), action: oneOf(['rename', 'move'] as const), name: optional(text({ trim: true, min: 1, max: 60 })), toXuid: optional(xuid) })({
    action: (input) => `tribes.${input.action}`,
    check: (input) => {
      if (input.action === 'rename' && input.name === undefined) throw badRequest(V1_TEXTS.nameNeeded);
      if (input.action === 'move' && input.toXuid === undefined) throw badRequest('toXuid is required for a move.');
    },
    detail: (input) => (input.action === 'rename' ? `${input.tribe} to ${input.name ?? ''}` : `${input.toXuid ?? ''} into ${input.tribe}`),
  });
  gameAction('/v1/players/clear-inventory', 'players.destructive', { serverId, xuid })({
    action: () => 'players.clear-inventory',
    player: () => 'seen',
    detail: () => 'inventory cleared',
  });
  gameAction('/v1/tribes/destroy', 'tribes.destroy', { serverId, tribe: text({ trim: true, min: 1, max: 60 }), what: oneOf(['tribe', 'dinos', 'players', 'structures'] as const) })({
    action: () => 'tribes.destroy',
    detail: (input) => `${input.what} of ${input.tribe}`,
  });
  gameAction('/v1/players/creative', 'players.creative', { serverId, xuid, on: bool })({
    action: () => 'players.creative',
    player: () => 'online',
    detail: (input) => (input.on ? 'creative on' : 'creative off'),
  });
}

/**
 * The public interface for the customers' own software: API keys only (`withKey`), each endpoint within the key's
 * scope and servers. Deliveries and actions go into the call log; reads do not.
 */
export function registerPublicApiRoutes(router: Router, deps: Deps, options: ApiRouteOptions): void {
  const { store, clock } = deps;

  const record = (caller: KeyCaller, action: string, status: 'done' | 'failed', where: { serverId?: string; xuid?: string }, detail: string) =>
    store.api.addCall({
      accountId: caller.account.id, at: clock.now(), key: caller.key.name, action, status,
      serverId: where.serverId ?? null, xuid: where.xuid ?? null, detail, rawDetail: null,
    });

  /** The key's servers (all of the account's when the key has no list). */
  const keyScope = (caller: KeyCaller): string[] =>
    caller.key.serverIds ?? store.serversOf(caller.account.id).map((server) => server.id);

  /** A player seen on one of the key's servers; others are unknown to the key. */
  const playerOf = (caller: KeyCaller, id: string): Player => {
    if (!XUID.test(id)) throw badRequest(V1_TEXTS.badXuid);
    const player = store.players.player(caller.account.id, `x:${id}`, keyScope(caller));
    if (!player) throw notFound(V1_TEXTS.noPlayer);
    return player;
  };

  const playerView = (player: Player) => ({
    xuid: player.xuid,
    gamertag: player.gamertag,
    name: player.name,
    tribe: player.tribe,
    online: player.online,
    lastSeen: iso(player.lastSeen),
    servers: player.servers.map((server) => ({ serverId: server.serverId, online: server.online, name: server.name, tribe: server.tribe, lastSeen: iso(server.lastSeen) })),
  });

  registerGameActions(deps, (path, scope, body) => (rules) => {
    router.post(path, withKey(deps, scope, async (ctx, caller) => {
      const input = checkBody(await ctx.body(), body);
      const where = input as { serverId: string; xuid?: string };
      keyServer(deps, caller, where.serverId);
      rules.check?.(input, caller);
      const action = rules.action(input);
      const refuse = (status: number, message: string): never => {
        record(caller, action, 'failed', where, message);
        throw new HttpError(status, message);
      };
      const need = rules.player?.(input);
      if (need && where.xuid !== undefined) {
        const player = store.players.player(caller.account.id, `x:${where.xuid}`, [where.serverId]);
        const there = player?.servers.find((server) => server.serverId === where.serverId);
        if (!there) refuse(409, need === 'online' ? V1_TEXTS.notOn : V1_TEXTS.neverSeen);
        else if (need === 'online' && !there.online) refuse(409, V1_TEXTS.notOn);
      }
      const limit = (DAILY_LIMITS as Record<string, { readonly count: number; readonly what: string }>)[action];
      if (limit !== undefined && store.api.doneSince(caller.account.id, action, clock.now() - 24 * 3_600_000) >= limit.count) {
        refuse(429, V1_TEXTS.dailyLimit(limit.count, limit.what));
      }
      const call = record(caller, action, 'done', where, rules.detail(input));
      return ok({ id: call.id, status: call.status });
    }));
  });

  // Reads: never recorded.
  router.get('/v1/servers', withKey(deps, 'players.read', (_ctx, caller) => {
    const servers = store.serversOf(caller.account.id).filter((server) => caller.key.serverIds === null || caller.key.serverIds.includes(server.id));
    return ok(servers.map((server) => ({ id: server.id, name: server.name, map: server.map })));
  }));

  router.get('/v1/players', withKey(deps, 'players.read', (ctx, caller) => {
    const only = ctx.query.get('serverId');
    if (only !== null) keyServer(deps, caller, only);
    const q = (ctx.query.get('q') ?? '').trim().toLowerCase();
    if (q.length > 200) throw badRequest('q must be at most 200 characters.');
    const status = oneOf(['all', 'online', 'offline'] as const)(ctx.query.get('status') ?? 'online', 'status');
    const page = queryInteger(ctx.query, 'page', { min: 0, max: 1_000_000, fallback: 0 });
    const found = store.players.page({ accountId: caller.account.id, scope: keyScope(caller), q, status, serverId: only, page, pageSize: 50 });
    return ok({ players: found.players.map(playerView), total: found.total, page, pageSize: 50 });
  }));

  router.get('/v1/players/:xuid', withKey(deps, 'players.read', (ctx, caller) => ok(playerView(playerOf(caller, ctx.params.xuid ?? '')))));

  // Points: wallets belong to the account, so a key limited to some servers reaches the players seen on them.
  router.get('/v1/points/leaderboard', withKey(deps, 'points.read', (ctx, caller) => {
    const board = oneOf(['points', 'playtime'] as const)(ctx.query.get('board') ?? 'points', 'board');
    const limit = queryInteger(ctx.query, 'limit', { min: 1, max: 100, fallback: 10 });
    const scope = keyScope(caller);
    const entries = store.wallets.board(caller.account.id, board, 'all', clock.now(), 500)
      .filter((entry) => caller.key.serverIds === null || store.players.player(caller.account.id, `x:${entry.xuid}`, scope) !== null)
      .slice(0, limit);
    return ok(entries.map((entry, index) => ({ rank: index + 1, xuid: entry.xuid, gamertag: entry.gamertag, value: entry.value })));
  }));

  router.get('/v1/points/:xuid', withKey(deps, 'points.read', (ctx, caller) => {
    const player = playerOf(caller, ctx.params.xuid ?? '');
    const wallet = store.wallets.wallet(caller.account.id, player.xuid ?? '');
    return ok({
      xuid: player.xuid,
      gamertag: player.gamertag,
      points: wallet?.points ?? 0,
      history: store.wallets.ledgerOf(caller.account.id, player.xuid ?? '', 20).map((entry) => ({ at: iso(entry.at), reason: entry.kind, amount: entry.amount, balance: entry.balance, detail: entry.detail })),
    });
  }));

  const pointsChange = async (ctx: RequestContext, caller: KeyCaller, mode: 'give' | 'take') => {
    const input = checkBody(await ctx.body(), { xuid, amount: integer(1, 1_000_000_000), reason: optional(text({ trim: true, max: 120 })) });
    const player = playerOf(caller, input.xuid);
    const action = `points.${mode}`;
    // Checked outside the transaction, so the failed call stays in the log; nothing runs in between.
    const points = store.wallets.wallet(caller.account.id, input.xuid)?.points ?? 0;
    if (mode === 'take' && input.amount > points) {
      record(caller, action, 'failed', { xuid: input.xuid }, V1_TEXTS.tooFewPoints(points));
      throw conflict(V1_TEXTS.tooFewPoints(points));
    }
    return store.transaction(() => {
      const amount = mode === 'give' ? input.amount : -input.amount;
      const balance = store.wallets.addEntry({
        accountId: caller.account.id, xuid: input.xuid, gamertag: player.gamertag ?? player.name ?? '', at: clock.now(),
        kind: 'admin', amount, detail: input.reason ?? '', by: caller.key.name,
      });
      record(caller, action, 'done', { xuid: input.xuid }, `${amount > 0 ? '+' : ''}${amount}, balance ${balance}`);
      return ok({ xuid: input.xuid, points: balance });
    });
  };
  router.post('/v1/points/give', withKey(deps, 'points.write', (ctx, caller) => pointsChange(ctx, caller, 'give')));
  router.post('/v1/points/take', withKey(deps, 'points.write', (ctx, caller) => pointsChange(ctx, caller, 'take')));

  router.post('/v1/points/move', withKey(deps, 'points.write', async (ctx, caller) => {
    const input = checkBody(await ctx.body(), { from: xuid, to: xuid, amount: integer(1, 1_000_000_000), reason: optional(text({ trim: true, max: 120 })) });
    if (input.from === input.to) throw badRequest(V1_TEXTS.samePlayer);
    const from = playerOf(caller, input.from);
    const to = playerOf(caller, input.to);
    const points = store.wallets.wallet(caller.account.id, input.from)?.points ?? 0;
    if (input.amount > points) {
      record(caller, 'points.move', 'failed', { xuid: input.from }, V1_TEXTS.tooFewPoints(points));
      throw conflict(V1_TEXTS.tooFewPoints(points));
    }
    return store.transaction(() => {
      const at = clock.now();
      const detail = input.reason ?? '';
      const fromBalance = store.wallets.addEntry({ accountId: caller.account.id, xuid: input.from, gamertag: from.gamertag ?? from.name ?? '', at, kind: 'pay_out', amount: -input.amount, detail, by: caller.key.name });
      const toBalance = store.wallets.addEntry({ accountId: caller.account.id, xuid: input.to, gamertag: to.gamertag ?? to.name ?? '', at, kind: 'pay_in', amount: input.amount, detail, by: caller.key.name });
      record(caller, 'points.move', 'done', { xuid: input.from }, `${input.amount} to XUID ${input.to}`);
      return ok({ from: { xuid: input.from, points: fromBalance }, to: { xuid: input.to, points: toBalance } });
    });
  }));

  // Events: a hunt or giveaway runs now, when everything it touches is within the key's servers.
  router.post('/v1/events/run', withKey(deps, 'events.run', async (ctx, caller) => {
    const input = checkBody(await ctx.body(), { kind: oneOf(['hunt', 'giveaway'] as const), id: text({ min: 1, max: 64 }) });
    const found = store.eventRecords[input.kind].get(input.id);
    const servers = found?.fields.serverId !== undefined ? [String(found.fields.serverId)] : (found?.fields.serverIds as string[] | null | undefined);
    const within = caller.key.serverIds === null || (Array.isArray(servers) && servers.every((id) => caller.key.serverIds?.includes(id)));
    if (!found || found.accountId !== caller.account.id || !within) throw notFound(V1_TEXTS.noEvent);
    const run = options.events.run(input.kind, found, caller.key.name);
    const failed = run.fields.status === 'failed';
    record(caller, `events.${input.kind}`, failed ? 'failed' : 'done', { serverId: servers?.length === 1 ? servers[0] : undefined }, String(found.fields.name ?? input.id));
    return ok({ id: run.id, status: run.fields.status });
  }));

  // Webhooks made through a key: it sees and removes only its own.
  const ownHooks = (caller: KeyCaller) => store.api.webhooksOf(caller.account.id).filter((hook) => hook.keyId === caller.key.id);
  router.get('/v1/webhooks', withKey(deps, 'webhooks', (_ctx, caller) => {
    const versions = store.versions.versionsOf(caller.account.id, 'webhook');
    return ok(ownHooks(caller).map((hook) => ({ ...webhookView(hook), version: versions.get(hook.id) ?? FIRST_VERSION })));
  }));
  router.post('/v1/webhooks', withKey(deps, 'webhooks', async (ctx, caller) => {
    const input = checkBody(await ctx.body(), { url: text({ trim: true, min: 1, max: 500 }), events: listOf(oneOf(WEBHOOK_EVENTS), WEBHOOK_EVENTS.length * 2) });
    for (const event of input.events) {
      const scope = EVENT_SCOPES[event];
      if (scope !== undefined && !caller.key.scopes.includes(scope)) throw notAllowed(V1_TEXTS.eventScope(event, scope));
    }
    const made = await addWebhook(deps, options.box, options.delivery, { accountId: caller.account.id, url: input.url, events: input.events, key: { id: caller.key.id, name: caller.key.name } });
    record(caller, 'webhooks.add', 'done', {}, input.url);
    return ok(made);
  }));
  router.delete('/v1/webhooks/:id', withKey(deps, 'webhooks', (ctx, caller) => {
    const hook = ownHooks(caller).find((entry) => entry.id === ctx.params.id);
    if (!hook) throw notFound(V1_TEXTS.noWebhook);
    store.transaction(() => {
      store.api.dropWebhook(hook.id);
      store.versions.drop(caller.account.id, 'webhook', hook.id);
    });
    record(caller, 'webhooks.remove', 'done', {}, hook.url);
    return noContent();
  }));
}
