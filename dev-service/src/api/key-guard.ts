import { ACCOUNT_GONE_TEXT, bearerToken, bodyAfterRecheck } from '../auth/guard.ts';
import { userBlockReason } from '../auth/sessions.ts';
import { tokenKey } from '../auth/tokens.ts';
import type { Deps } from '../deps.ts';
import { refusedAfterPause } from '../http/limits.ts';
import { HttpError, notAllowed, notFound } from '../http/errors.ts';
import type { Reply } from '../http/reply.ts';
import type { Handler, RequestContext } from '../http/router.ts';
import type { ApiKeyRecord } from '../store/api.ts';
import type { Account, Server } from '../store.ts';
import { API_KEY_PREFIX, type ApiScope } from './api-scopes.ts';
import { canonicalAddress } from './ip-address.ts';

export const KEY_TEXTS = {
  keysOnly: 'This interface takes API keys only.',
  keyOff: 'This key is turned off.',
  ipRefused: "This key can't be used from this address.",
  noScope: "This key isn't allowed to do this.",
  serverScope: "This key can't act on that server.",
  accountBlocked: "This key's account can't be used now.",
  noServer: 'There is no such server.',
} as const;

/** The caller of `/v1`: an API key, never a session. */
export interface KeyCaller {
  readonly key: ApiKeyRecord;
  readonly account: Account;
}

type KeyHandler = (ctx: RequestContext, caller: KeyCaller) => Reply | Promise<Reply>;

/**
 * A `/v1` handler: the bearer must be an API key of a usable account, turned on, used from an allowed address and
 * holding `scope`. Session tokens are refused here like any unknown token.
 */
export function withKey(deps: Deps, scope: ApiScope, handler: KeyHandler): Handler {
  const { store, clock } = deps;
  return (ctx) => {
    const token = bearerToken(ctx.req);
    const key = token !== null && token.startsWith(API_KEY_PREFIX) ? store.api.keyByHash(tokenKey(token)) : null;
    if (!key) throw new HttpError(401, KEY_TEXTS.keysOnly, { 'www-authenticate': 'Bearer' });
    const account = store.accounts.get(key.accountId);
    const owner = store.ownerOf(key.accountId);
    if (!account || !owner || userBlockReason(store, owner, clock.now()) !== null) throw notAllowed(KEY_TEXTS.accountBlocked);
    if (key.disabled) throw notAllowed(KEY_TEXTS.keyOff);
    const from = canonicalAddress(ctx.remoteAddress ?? '');
    if (key.ipAllow !== null && !key.ipAllow.some((allowed) => canonicalAddress(allowed) === from)) throw notAllowed(KEY_TEXTS.ipRefused);
    if (!key.scopes.includes(scope)) throw notAllowed(KEY_TEXTS.noScope);
    try {
      deps.changes.admit(ctx.req, key.id, account.id);
    } catch (refusal) {
      return refusedAfterPause(refusal);
    }
    noteUse(store, key, from || null, clock.now());
    const recheck = () => {
      if (!store.accounts.has(account.id)) throw notFound(ACCOUNT_GONE_TEXT);
      const still = store.api.keyByHash(tokenKey(token as string));
      if (!still) throw new HttpError(401, KEY_TEXTS.keysOnly, { 'www-authenticate': 'Bearer' });
      if (still.disabled) throw notAllowed(KEY_TEXTS.keyOff);
    };
    return handler(bodyAfterRecheck(ctx, recheck), { key, account });
  };
}

/** The key list shows the last use to the minute; a script polling `/v1` needs no write on every call. */
export const KEY_USE_PRECISION_MS = 60_000;

function noteUse(store: Deps['store'], key: ApiKeyRecord, ip: string | null, now: number): void {
  const fresh = key.lastUsedAt !== null && now - key.lastUsedAt < KEY_USE_PRECISION_MS && key.lastUsedIp === ip;
  if (fresh) return;
  key.lastUsedAt = now;
  key.lastUsedIp = ip;
  store.api.saveKey(key);
}

/** A server of the key's account that the key may act on. */
export function keyServer(deps: Deps, caller: KeyCaller, serverId: string): Server {
  const server = deps.store.servers.get(serverId);
  if (!server || server.accountId !== caller.account.id) throw notFound(KEY_TEXTS.noServer);
  if (caller.key.serverIds !== null && !caller.key.serverIds.includes(serverId)) throw notAllowed(KEY_TEXTS.serverScope);
  return server;
}
