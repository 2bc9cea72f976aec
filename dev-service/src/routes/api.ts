import { readFileSync } from 'node:fs';
import { isIP } from 'node:net';
import { API_KEY_PREFIX, API_SCOPES, MAX_API_KEYS, WEBHOOK_EVENTS } from '../api/api-scopes.ts';
import { addWebhook } from '../api/new-webhook.ts';
import { deliverWebhook } from '../api/webhook-delivery.ts';
import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { newToken, tokenKey } from '../auth/tokens.ts';
import { iso, isoOrNull } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, HttpError, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { namedVersion, saveVersioned, withoutVersion } from '../http/record-version.ts';
import { bool, checkBody, listOf, nullable, oneOf, optional, queryInteger, text } from '../http/validate.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import type { ApiKeyRecord } from '../store/api.ts';
import { webhookView } from './api-views.ts';
import { registerPublicApiRoutes } from './api-v1.ts';

export const API_TEXTS = {
  ownerOnly: 'Only the account owner can manage the API.',
  keyLimit: `An account can have up to ${MAX_API_KEYS} keys.`,
  noSuchKey: 'There is no such key on this account.',
  noSuchWebhook: 'There is no such webhook on this account.',
  unknownServer: "One of the servers isn't on this account.",
  noServers: 'Pick at least one server, or all servers.',
  badIp: 'Each allowed address must be an IP address.',
  keyBody: 'Send either the key settings, or disabled.',
} as const;

/** The page the API screen sends developers to; "{base}" becomes the address it was asked at. */
const API_DOCS = readFileSync(new URL('../api/api-docs.md', import.meta.url), 'utf8');

import type { ApiRouteOptions } from './api-views.ts';

export type { ApiRouteOptions };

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

const keyBody = {
  name: text({ trim: true, min: 1, max: 40 }),
  scopes: listOf(oneOf(API_SCOPES), API_SCOPES.length * 2),
  serverIds: nullable(listOf(text({ min: 1, max: 64 }), 1000)),
  ipAllow: nullable(listOf(text({ trim: true, min: 1, max: 64 }), 20)),
};

function requireOwner(auth: AccountAuth): void {
  if (!auth.user.owner) throw notAllowed(API_TEXTS.ownerOnly);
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
    const versions = store.versions.versionsOf(auth.account.id, 'apiKey');
    return ok(store.api.keysOf(auth.account.id).map((key) => ({ ...apiKeyView(key), version: versions.get(key.id) ?? FIRST_VERSION })));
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
    return ok({ key: { ...apiKeyView(key), version: FIRST_VERSION }, token });
  }));

  router.patch('/account/api-keys/:id', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    // The body first: the key is looked up and written only once it has arrived, so a key deleted meanwhile stays deleted.
    const body = await ctx.body();
    const key = keyOf(auth, ctx.params.id);
    const onOff = checkBody(body, { disabled: optional(bool) });
    if (onOff.disabled !== undefined) {
      if (Object.keys(withoutVersion(body) as object).length !== 1) throw badRequest(API_TEXTS.keyBody);
      key.disabled = onOff.disabled;
    } else {
      const input = checkBody(body, keyBody);
      Object.assign(key, { name: input.name, ...checkKeyFields(auth.account.id, input) });
    }
    saveVersioned(store, { accountId: auth.account.id, kind: 'apiKey', id: key.id }, namedVersion(ctx, body), () => {
      if (!store.api.saveKey(key)) throw notFound(API_TEXTS.noSuchKey);
    });
    return noContent();
  }));

  router.delete('/account/api-keys/:id', withAccount(deps, (ctx, auth) => {
    requireOwner(auth);
    const { id } = keyOf(auth, ctx.params.id);
    store.transaction(() => {
      store.api.dropKey(id);
      store.versions.drop(auth.account.id, 'apiKey', id);
    });
    return noContent();
  }));

  router.get('/account/api-webhooks', withAccount(deps, (_ctx, auth) => {
    requireOwner(auth);
    const versions = store.versions.versionsOf(auth.account.id, 'webhook');
    return ok(store.api.webhooksOf(auth.account.id).map((hook) => ({ ...webhookView(hook), version: versions.get(hook.id) ?? FIRST_VERSION })));
  }));

  router.post('/account/api-webhooks', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    const input = checkBody(await ctx.body(), {
      url: text({ trim: true, min: 1, max: 500 }),
      events: listOf(oneOf(WEBHOOK_EVENTS), WEBHOOK_EVENTS.length * 2),
    });
    const { secret } = await addWebhook(deps, box, options.delivery, { accountId: auth.account.id, url: input.url, events: input.events, key: null });
    return ok({ secret });
  }));

  router.patch('/account/api-webhooks/:id', withAccount(deps, async (ctx, auth) => {
    requireOwner(auth);
    // The body first: the webhook is looked up and written only once it has arrived, so one deleted meanwhile stays deleted.
    const body = await ctx.body();
    const { hook } = webhookOf(auth, ctx.params.id);
    const input = checkBody(body, { disabled: bool });
    hook.disabled = input.disabled;
    if (!input.disabled) hook.failures = 0;
    saveVersioned(store, { accountId: auth.account.id, kind: 'webhook', id: hook.id }, namedVersion(ctx, body), () => {
      if (!store.api.saveWebhook(hook)) throw notFound(API_TEXTS.noSuchWebhook);
    });
    return noContent();
  }));

  router.delete('/account/api-webhooks/:id', withAccount(deps, (ctx, auth) => {
    requireOwner(auth);
    const { id } = webhookOf(auth, ctx.params.id).hook;
    store.transaction(() => {
      store.api.dropWebhook(id);
      store.versions.drop(auth.account.id, 'webhook', id);
    });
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
    const limit = queryInteger(ctx.query, 'limit', { min: 1, max: 200, fallback: 50 });
    return ok(store.api.callsOf(auth.account.id, limit).map((call) => ({
      id: call.id, at: iso(call.at), key: call.key, action: call.action, status: call.status,
      serverId: call.serverId, xuid: call.xuid, detail: call.detail, rawDetail: call.rawDetail,
    })));
  }));

  // Plain text, so any browser shows it as it is; the Host header was checked before any route runs.
  router.get('/docs', (ctx) => ({
    status: 200,
    bytes: Buffer.from(API_DOCS.replaceAll('{base}', `http://${ctx.req.headers.host ?? '127.0.0.1'}`)),
    contentType: 'text/plain; charset=utf-8',
  }));

  registerPublicApiRoutes(router, deps, options);
}
