import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, text } from '../http/validate.ts';
import { applyGameServers } from '../nitrado/game-server-sync.ts';
import type { NitradoStandIn } from '../nitrado/nitrado-stand-in.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import type { NitradoLink } from '../store/nitrado.ts';

export const NITRADO_TEXTS = {
  ownerOnly: 'Only the account owner can do this.',
  noSuchLink: 'There is no such Nitrado token on this account.',
  unreadable: "This token can't be read any more. Remove it and link it again.",
  shortToken: 'A Nitrado long-life token is at least 20 characters.',
} as const;

export interface NitradoRouteOptions {
  readonly nitrado: NitradoStandIn;
  /** Seals the tokens: the service reads the servers again with them, so it keeps them, never in the clear. */
  readonly box: SecretBox;
}

function linkView(link: NitradoLink) {
  return { id: link.id, label: link.label, last4: link.last4, createdAt: iso(link.createdAt) };
}

function requireOwner(auth: AccountAuth): void {
  if (!auth.user.owner) throw notAllowed(NITRADO_TEXTS.ownerOnly);
}

/** The owner's Nitrado links: link (checked with Nitrado first), read the servers again, remove. */
export function registerNitradoRoutes(router: Router, deps: Deps, options: NitradoRouteOptions): void {
  const { store, clock } = deps;
  const { nitrado, box } = options;

  const audit = (auth: AccountAuth, action: string, detail: string) =>
    store.history.addAudit({ accountId: auth.account.id, at: clock.now(), by: auth.user.username, action, detail });

  const linkOf = (auth: AccountAuth, id: string | undefined): NitradoLink => {
    const link = store.nitrado.linkOf(auth.account.id, id ?? '');
    if (!link) throw notFound(NITRADO_TEXTS.noSuchLink);
    return link;
  };

  router.get(
    '/account/nitrado',
    withAccount(deps, (_ctx, auth) => {
      requireOwner(auth);
      return ok(store.nitrado.linksOf(auth.account.id).map(linkView));
    }),
  );

  router.post(
    '/account/nitrado',
    withAccount(deps, async (ctx, auth) => {
      requireOwner(auth);
      const input = checkBody(await ctx.body(), { label: text({ trim: true, min: 1, max: 64 }), token: text({ trim: true, max: 512 }) });
      if (input.token.length < 20) throw badRequest(NITRADO_TEXTS.shortToken);
      const answer = nitrado.gameServers(input.token);
      if (!answer.ok) throw badRequest(answer.error);
      const last4 = input.token.slice(-4);
      const counts = store.transaction(() => {
        const result = applyGameServers(store, auth.account.id, answer.servers, []);
        store.nitrado.add({
          accountId: auth.account.id,
          label: input.label,
          last4,
          tokenSealed: box.seal(input.token),
          serviceIds: answer.servers.map((game) => game.serviceId),
          createdAt: clock.now(),
        });
        audit(auth, 'nitrado.add', `Linked ${input.label} (ends in ${last4})`);
        return result;
      });
      return ok({ added: counts.added });
    }),
  );

  router.post(
    '/account/nitrado/:id/sync',
    withAccount(deps, (ctx, auth) => {
      requireOwner(auth);
      const link = linkOf(auth, ctx.params.id);
      const token = box.open(link.tokenSealed);
      if (token === null) throw conflict(NITRADO_TEXTS.unreadable);
      const answer = nitrado.gameServers(token);
      if (!answer.ok) throw badRequest(answer.error);
      const counts = store.transaction(() => {
        const result = applyGameServers(store, auth.account.id, answer.servers, link.serviceIds);
        store.nitrado.saveServiceIds(link.id, answer.servers.map((game) => game.serviceId));
        return result;
      });
      return ok(counts);
    }),
  );

  router.delete(
    '/account/nitrado/:id',
    withAccount(deps, (ctx, auth) => {
      requireOwner(auth);
      const link = linkOf(auth, ctx.params.id);
      store.transaction(() => {
        store.nitrado.remove(link.id);
        audit(auth, 'nitrado.delete', `Removed ${link.label} (ends in ${link.last4})`);
      });
      return noContent();
    }),
  );
}
