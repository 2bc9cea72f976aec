import { randomBytes } from 'node:crypto';
import { isIP } from 'node:net';
import { API_KEY_PREFIX, API_SCOPES, MAX_API_KEYS, MAX_WEBHOOKS, WEBHOOK_EVENTS, WEBHOOK_SECRET_PREFIX } from '../api/api-scopes.ts';
import { deliverWebhook, type DeliveryOptions } from '../api/webhook-delivery.ts';
import { checkWebhookAddress, WebhookAddressError } from '../api/webhook-target.ts';
import { bearerToken, withAccount, type AccountAuth } from '../auth/guard.ts';
import { userBlockReason } from '../auth/sessions.ts';
import { newToken, tokenKey } from '../auth/tokens.ts';
import { iso, isoOrNull } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, HttpError, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Handler, RequestContext } from '../http/router.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, listOf, nullable, oneOf, optional, text } from '../http/validate.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import type { ApiKeyRecord, ApiWebhookRecord } from '../store/api.ts';
import type { Account } from '../store.ts';

export const API_TEXTS = {
  ownerOnly: 'Only the account owner can manage the API.',
  keyLimit: `An account can have up to ${MAX_API_KEYS} keys.`,
  webhookLimit: `An account can have up to ${MAX_WEBHOOKS} webhooks.`,
  noSuchKey: 'There is no such key on this account.',
  noSuchWebhook: 'There is no such webhook on this account.',
  unknownServer: "One of the servers isn't on this account.",
  noServers: 'Pick at least one server, or all servers.',
  badIp: 'Each allowed address must be an IP address.',
  keyBody: 'Send either the key settings, or disabled.',
  keysOnly: 'This interface takes API keys only.',
  keyOff: 'This key is turned off.',
  ipRefused: "This key can't be used from this address.",
  noScope: "This key isn't allowed to do this.",
  serverScope: "This key can't act on that server.",
  accountBlocked: "This key's account can't be used now.",
} as const;

export interface ApiRouteOptions {
  readonly box: SecretBox;
  readonly delivery: DeliveryOptions;
}

export function apiKeyView(key: ApiKeyRecord) {
  return {
    id: key.id,
    name: key.name,
    prefix: key.prefix,
    scopes: [...key.scopes],
    serverIds: key.serverIds === null ? null : [...key.serverIds],
    ipAllow: key.ipAllow === null ? null : [...key.ipAllow],
    disabled: key.disabled,
    lastUsedAt: isoOrNull(key.lastUsedAt),
    lastUsedIp: key.lastUsedIp,
    createdBy: key.createdBy,
    createdAt: iso(key.createdAt),
  };
}

function webhookView(hook: ApiWebhookRecord) {
  return { id: hook.id, url: hook.url, events: [...hook.events], key: hook.key, disabled: hook.disabled, failures: hook.failures, lastError: hook.lastError };
}

const keyBody = {
  name: text({ trim: true, min: 1, max: 40 }),
  scopes: listOf(oneOf(API_SCOPES), API_SCOPES.length * 2),
  serverIds: nullable(listOf(text({ min: 1, max: 64 }), 1000)),
  ipAllow: nullable(listOf(text({ trim: true, min: 1, max: 64 }), 20)),
};

function requireOwner(auth: AccountAuth): void {
  if (!auth.user.owner) throw notAllowed(API_TEXTS.ownerOnly);
}

/** The caller of `/v1`: an API key, never a session. */
interface KeyCaller {
  readonly key: ApiKeyRecord;
  readonly account: Account;
}

/**
 * API keys, outgoing webhooks and the call log for the owner, and the public `/v1` interface that answers API keys
 * only, within the key's scopes and servers, recording every action in the call log.
 */
export function registerApiRoutes(router: Router, deps: Deps, options: ApiRouteOptions): void {
  const { store, clock } = deps;
  const { box } = options;

  const keyOf = (auth: AccountAuth, id: string | undefined): ApiKeyRecord => {
    const key = store.api.keysOf(auth.account.id).find((entry) => entry.id === id);
    if (!key) throw notFound(API_TEXTS.noSuchKey);
    return key;
  };
  const webhookOf = (auth: AccountAuth, id: string | undefined) => {
    const found = store.api.webhook(auth.account.id, id ?? '');
    if (!found) throw notFound(API_TEXTS.noSuchWebhook);
    return found;
  };
  const checkKeyFields = (accountId: string, input: { scopes: string[]; serverIds: string[] | null; ipAllow: string[] | null }) => {
    if (input.serverIds !== null) {
      if (input.serverIds.length === 0) throw badRequest(API_TEXTS.noServers);
      for (const id of input.serverIds) if (store.servers.get(id)?.accountId !== accountId) throw badRequest(API_TEXTS.unknownServer);
    }
    if (input.ipAllow !== null && input.ipAllow.some((address) => isIP(address) === 0)) throw badRequest(API_TEXTS.badIp);
    return {
      scopes: API_SCOPES.filter((scope) => input.scopes.includes(scope)),
      serverIds: input.serverIds === null ? null : [...new Set(input.serverIds)],
      ipAllow: input.ipAllow === null || input.ipAllow.length === 0 ? null : [...new Set(input.ipAllow)],
    };
  };

  router.get('/account/api-keys', withAccount(deps, (_ctx, auth) => {
    requireOwner(auth);
    return ok(store.api.keysOf(auth.account.id).map(apiKeyView));
  }));

  router.post('/account/api-keys', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const input = checkBody(await ctx.body(), keyBody);
    const fields = checkKeyFields(auth.account.id, input);
    if (store.api.keysOf(auth.account.id).length >= MAX_API_KEYS) throw conflict(API_TEXTS.keyLimit);
    const token = newToken(API_KEY_PREFIX);
    const key = store.api.addKey(
      {
        accountId: auth.account.id,
        name: input.name,
        prefix: token.slice(0, API_KEY_PREFIX.length + 6),
        ...fields,
        disabled: false,
        lastUsedAt: null,
        lastUsedIp: null,
        createdBy: auth.user.username,
        createdAt: clock.now(),
      },
      tokenKey(token),
    );
    return ok({ key: apiKeyView(key), token });
  }));

  router.patch('/account/api-keys/:id', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const key = keyOf(auth, ctx.params.id);
    const body = await ctx.body();
    const onOff = checkBody(body, { disabled: optional(bool) });
    if (onOff.disabled !== undefined) {
      if (Object.keys(body as object).length !== 1) throw badRequest(API_TEXTS.keyBody);
      key.disabled = onOff.disabled;
    } else {
      const input = checkBody(body, keyBody);
      Object.assign(key, { name: input.name, ...checkKeyFields(auth.account.id, input) });
    }
    store.api.saveKey(key);
    return noContent();
  }));

  router.delete('/account/api-keys/:id', withAccount(deps, (ctx, auth) => {
    requireOwner(auth);
    store.api.dropKey(keyOf(auth, ctx.params.id).id);
    return noContent();
  }));

  router.get('/account/api-webhooks', withAccount(deps, (_ctx, auth) => {
    requireOwner(auth);
    return ok(store.api.webhooksOf(auth.account.id).map(webhookView));
  }));

  router.post('/account/api-webhooks', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const input = checkBody(await ctx.body(), {
      url: text({ trim: true, min: 1, max: 500 }),
      events: listOf(oneOf(WEBHOOK_EVENTS), WEBHOOK_EVENTS.length * 2),
    });
    if (input.events.length === 0) throw badRequest('Pick at least one event.');
    const testReceiver = options.delivery.testReceiver ? new URL(options.delivery.testReceiver).origin : null;
    let parsedOrigin: string | null = null;
    try {
      parsedOrigin = new URL(input.url).origin;
    } catch {
      parsedOrigin = null;
    }
    if (parsedOrigin === null || parsedOrigin !== testReceiver) {
      try {
        await checkWebhookAddress(input.url, options.delivery.resolve);
      } catch (error) {
        if (error instanceof WebhookAddressError) throw badRequest(error.message);
        throw error;
      }
    }
    if (store.api.webhooksOf(auth.account.id).length >= MAX_WEBHOOKS) throw conflict(API_TEXTS.webhookLimit);
    const secret = WEBHOOK_SECRET_PREFIX + randomBytes(24).toString('base64url');
    store.api.addWebhook(
      { accountId: auth.account.id, url: input.url, events: WEBHOOK_EVENTS.filter((e) => input.events.includes(e)), key: null, disabled: false, failures: 0, lastError: null },
      box.seal(secret),
    );
    return ok({ secret });
  }));

  router.patch('/account/api-webhooks/:id', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const { hook } = webhookOf(auth, ctx.params.id);
    const input = checkBody(await ctx.body(), { disabled: bool });
    hook.disabled = input.disabled;
    if (!input.disabled) hook.failures = 0;
    store.api.saveWebhook(hook);
    return noContent();
  }));

  router.delete('/account/api-webhooks/:id', withAccount(deps, (ctx, auth) => {
    requireOwner(auth);
    store.api.dropWebhook(webhookOf(auth, ctx.params.id).hook.id);
    return noContent();
  }));

  router.post('/account/api-webhooks/:id/test', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const { hook, secretSealed } = webhookOf(auth, ctx.params.id);
    const secret = box.open(secretSealed);
    if (secret === null) throw conflict("This webhook's secret can't be read any more. Remove it and add it again.");
    const result = await deliverWebhook(hook.url, secret, 'test', { message: `Test event from ${auth.account.name}` }, clock.now(), options.delivery);
    if (!result.ok) throw new HttpError(502, result.error);
    return noContent();
  }));

  router.get('/account/api-calls', withAccount(deps, (ctx, auth) => {
    requireOwner(auth);
    const limit = Math.min(Math.max(Number(ctx.query.get('limit') ?? 50) || 50, 1), 200);
    return ok(store.api.callsOf(auth.account.id, limit).map((call) => ({
      id: call.id, at: iso(call.at), key: call.key, action: call.action, status: call.status,
      serverId: call.serverId, xuid: call.xuid, detail: call.detail, rawDetail: call.rawDetail,
    })));
  }));

  // The public interface: an API key as bearer, its scope and servers checked on every call.
  const withKey = (scope: (typeof API_SCOPES)[number], handler: (ctx: RequestContext, caller: KeyCaller) => Promise<ReturnType<Handler>> | ReturnType<Handler>): Handler =>
    async (ctx) => {
      const token = bearerToken(ctx.req);
      const key = token !== null && token.startsWith(API_KEY_PREFIX) ? store.api.keyByHash(tokenKey(token)) : null;
      if (!key) throw new HttpError(401, API_TEXTS.keysOnly, { 'www-authenticate': 'Bearer' });
      const account = store.accounts.get(key.accountId);
      const owner = [...store.users.values()].find((user) => user.accountId === key.accountId && user.owner);
      if (!account || !owner || userBlockReason(store, owner, clock.now()) !== null) throw notAllowed(API_TEXTS.accountBlocked);
      if (key.disabled) throw notAllowed(API_TEXTS.keyOff);
      const from = (ctx.remoteAddress ?? '').replace(/^::ffff:/, '');
      if (key.ipAllow !== null && !key.ipAllow.includes(from)) throw notAllowed(API_TEXTS.ipRefused);
      if (!key.scopes.includes(scope)) throw notAllowed(API_TEXTS.noScope);
      key.lastUsedAt = clock.now();
      key.lastUsedIp = from || null;
      store.api.saveKey(key);
      return handler(ctx, { key, account });
    };

  const serverFor = (caller: KeyCaller, serverId: string) => {
    const server = store.servers.get(serverId);
    if (!server || server.accountId !== caller.account.id) throw notFound('There is no such server.');
    if (caller.key.serverIds !== null && !caller.key.serverIds.includes(serverId)) throw notAllowed(API_TEXTS.serverScope);
    return server;
  };

  router.get('/v1/servers', withKey('players.read', (_ctx, caller) => {
    const servers = store.serversOf(caller.account.id).filter((server) => caller.key.serverIds === null || caller.key.serverIds.includes(server.id));
    return ok(servers.map((server) => ({ id: server.id, name: server.name, map: server.map })));
  }));

  router.post('/v1/broadcast', withKey('server.chat', async (ctx, caller) => {
    const input = checkBody(await ctx.body(), { serverId: text({ min: 1, max: 64 }), message: text({ trim: true, min: 1, max: 200 }) });
    const server = serverFor(caller, input.serverId);
    store.api.addCall({
      accountId: caller.account.id, at: clock.now(), key: caller.key.name, action: 'server.broadcast', status: 'done',
      serverId: server.id, xuid: null, detail: input.message, rawDetail: null,
    });
    return ok({ ok: true });
  }));
}
