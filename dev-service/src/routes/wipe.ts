import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { bool, checkBody, listOf, nullable, oneOf, optional, text } from '../http/validate.ts';
import { ACCOUNT_WIDE_KINDS, WIPE_KINDS, type PastWipe, type WipeChoice, type WipeCounts } from '../store/wipe.ts';

export const WIPE_TEXTS = {
  noKey: "You don't have permission to clear data.",
  accountWide: "Points, their history, app sign-ins and past seasons belong to all the account's servers, so only users with every server can clear them.",
  everyServer: 'Pick the servers to clear: you can clear only your own servers.',
  elsewhere: 'You can clear data only on your own servers.',
  nothing: 'Pick what to clear.',
  noServers: 'Pick at least one server.',
  unknownServer: "One of the servers picked isn't one of the account's servers.",
  confirm: 'Type WIPE to confirm.',
} as const;

/** The word that confirms a wipe, exactly as typed. */
export const WIPE_WORD = 'WIPE';
/** How many players each board of a kept season holds. */
export const SEASON_BOARD_SIZE = 50;
/** How many past wipes the screen gets. */
export const WIPE_HISTORY_SIZE = 100;

const shape = {
  what: listOf(oneOf(WIPE_KINDS), WIPE_KINDS.length * 2),
  serverIds: nullable(listOf(text({ max: 64 }), 500)),
  keepSeason: bool,
  seasonName: text({ trim: true, max: 64 }),
  confirm: optional(text({ max: 64 })),
};

function requireWiper(auth: AccountAuth): void {
  if (!hasPermission(auth.user, 'data.wipe')) throw notAllowed(WIPE_TEXTS.noKey);
}

/**
 * Reads a wipe request and checks it against the user: never more than they may clear. Nothing is widened: an
 * empty server list is refused, not read as every server, and a user limited to some servers can neither pick
 * every server nor a kind that belongs to the whole account.
 */
function readChoice(deps: Deps, auth: AccountAuth, body: unknown) {
  const input = checkBody(body, shape);
  const what = [...new Set(input.what)];
  if (what.length === 0) throw badRequest(WIPE_TEXTS.nothing);
  const limitedTo = auth.user.serverIds;
  if (limitedTo !== null) {
    if (what.some((kind) => ACCOUNT_WIDE_KINDS.has(kind))) throw notAllowed(WIPE_TEXTS.accountWide);
    if (input.serverIds === null) throw notAllowed(WIPE_TEXTS.everyServer);
  }
  let serverIds: string[] | null = null;
  if (input.serverIds !== null) {
    serverIds = [...new Set(input.serverIds)];
    if (serverIds.length === 0) throw badRequest(WIPE_TEXTS.noServers);
    const accountServers = new Set(deps.store.serversOf(auth.account.id).map((server) => server.id));
    if (serverIds.some((id) => !accountServers.has(id))) throw badRequest(WIPE_TEXTS.unknownServer);
    if (limitedTo !== null && serverIds.some((id) => !limitedTo.includes(id))) throw notAllowed(WIPE_TEXTS.elsewhere);
  }
  const choice: WipeChoice = { accountId: auth.account.id, what, serverIds };
  // A season is kept only of the boards being cleared.
  const keepSeason = input.keepSeason && (what.includes('balances') || what.includes('playtime'));
  return { choice, keepSeason, seasonName: input.seasonName, confirm: input.confirm };
}

/** Runs the tasks of one key one after another (those of other keys meanwhile). */
class OneAtATime {
  private readonly tails = new Map<string, Promise<unknown>>();

  run<T>(key: string, task: () => Promise<T>): Promise<T> {
    const result = (this.tails.get(key) ?? Promise.resolve()).then(task);
    const tail = result.catch(() => undefined);
    this.tails.set(key, tail);
    void tail.then(() => {
      if (this.tails.get(key) === tail) this.tails.delete(key);
    });
    return result;
  }
}

const pastWipeView = (wipe: PastWipe) => ({ ...wipe, at: iso(wipe.at) });

const countsText = (counts: WipeCounts) =>
  Object.entries(counts)
    .map(([kind, n]) => `${kind} ${n}`)
    .join(', ');

/**
 * Wipe Management: the preview (counts of what the wipe clears), the wipe (the season read first, then the clear in
 * steps, then the season and the wipe's record with the change history in one transaction) and the past wipes. Open
 * to the owner and holders of `data.wipe`.
 */
export function registerWipeRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;
  const wipesRunning = new OneAtATime();

  router.get(
    '/account/wipe/history',
    withAccount(deps, (_ctx, auth) => {
      requireWiper(auth);
      return ok(store.wipes.history(auth.account.id, WIPE_HISTORY_SIZE).map(pastWipeView));
    }),
  );

  router.post(
    '/account/wipe/preview',
    withAccount(deps, async (ctx, auth) => {
      requireWiper(auth);
      const { choice } = readChoice(deps, auth, await ctx.body());
      return ok(await deps.reads.run(auth, 'wipePreview', choice));
    }),
  );

  router.post(
    '/account/wipe',
    withAccount(deps, async (ctx, auth) => {
      requireWiper(auth);
      const { choice, keepSeason, seasonName, confirm } = readChoice(deps, auth, await ctx.body());
      if (confirm !== WIPE_WORD) throw badRequest(WIPE_TEXTS.confirm);
      const accountId = auth.account.id;
      const at = clock.now();
      const by = auth.user.username;
      // One wipe of an account at a time. It clears in steps, so other requests are answered meanwhile, and answers
      // only once the data is gone.
      const counts = await wipesRunning.run(accountId, async () => {
        // The boards a kept season holds are those of the data being wiped: read before anything is cleared.
        const season = keepSeason
          ? {
              name: seasonName,
              endedAt: at,
              points: store.wallets.board(accountId, 'points', 'all', at, SEASON_BOARD_SIZE),
              playtime: store.wallets.board(accountId, 'playtime', 'all', at, SEASON_BOARD_SIZE),
            }
          : null;
        const cleared = await store.wipes.clear(choice);
        store.transaction(() => {
          store.wipes.record(choice, cleared, { at, by }, season);
          const where = choice.serverIds === null ? 'all servers' : `servers ${choice.serverIds.join(', ')}`;
          store.history.addAudit({ accountId, at, by, action: 'data.wipe', detail: `Cleared ${countsText(cleared)} on ${where}${keepSeason ? `, kept the season "${seasonName}"` : ''}` });
        });
        return cleared;
      });
      // What the service holds in memory follows the database.
      store.logs.clear();
      store.logs.searchRowsDropped();
      if (choice.what.includes('signIns')) {
        const kept = store.signIns.filter((attempt) => attempt.accountId !== accountId);
        store.signIns.splice(0, store.signIns.length, ...kept);
      }
      return ok({ counts });
    }),
  );
}
