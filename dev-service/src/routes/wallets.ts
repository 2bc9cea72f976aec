import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission, requirePermission } from '../auth/permissions.ts';
import { iso } from '../clock.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { checkBody, integer, oneOf, queryInteger, text } from '../http/validate.ts';
import type { LedgerEntry } from '../store/wallets.ts';
import { PLAYTIME_PERIODS } from '../store/wallets.ts';

export const LEDGER_PAGE_SIZE = 50;
export const BOARD_SIZE = 100;
/** Entries read for a user limited to some servers, of which those seen on its servers are kept. */
const SCOPED_BOARD_READ = 1000;
export const WALLET_LEDGER = 10;
export const LEDGER_KINDS = ['playtime', 'first_join', 'streak', 'admin', 'kit', 'command', 'pay_in', 'pay_out', 'refund', 'event'] as const;

export const WALLET_TEXTS = {
  noView: "You don't have permission to see players' points.",
  noKey: "You don't have permission to change players' points.",
  accountWide: 'Points are shared by all your servers, so only users with every server can change them.',
  noWallet: 'No player with that XUID has been seen on your servers.',
  zero: 'Give or take at least 1.',
  tooMuch: (balance: number) => `They only have ${balance.toLocaleString('en-US')}.`,
} as const;

const XUID = /^\d{1,20}$/;

function requireView(auth: AccountAuth): void {
  if (!hasPermission(auth.user, 'requests.view')) throw notAllowed(WALLET_TEXTS.noView);
}

function ledgerView(entry: LedgerEntry): Record<string, unknown> {
  return {
    id: entry.id,
    amount: entry.amount,
    gamertag: entry.gamertag,
    reason: entry.kind,
    detail: entry.detail === '' ? null : entry.detail,
    by: entry.by === '' ? null : entry.by,
    balance: entry.balance,
    at: iso(entry.at),
  };
}

function queryXuid(query: URLSearchParams): string {
  const xuid = query.get('xuid') ?? '';
  if (!XUID.test(xuid)) throw badRequest('xuid must be the digits of an Xbox user id.');
  return xuid;
}

/**
 * Leaderboards, the account's points history, one player's wallet (for users who see players) and the one change:
 * give, take or set a wallet, for users who may change the economy on every server. Every change is a ledger entry,
 * a log entry and a change record.
 */
export function registerWalletRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;

  router.get(
    '/account/economy/leaderboard',
    withAccount(deps, (ctx, auth) => {
      requireView(auth);
      const board = oneOf(['points', 'playtime'] as const)(ctx.query.get('board') ?? 'points', 'board');
      const period = oneOf(Object.keys(PLAYTIME_PERIODS))(ctx.query.get('period') ?? 'all', 'period');
      const scope = auth.user.serverIds;
      if (scope === null) return ok(store.wallets.board(auth.account.id, board, period, clock.now(), BOARD_SIZE));
      // A user limited to some servers sees on the boards only the players seen on them.
      const seen = store.players.keysSeenOn(auth.account.id, scope);
      const entries = store.wallets.board(auth.account.id, board, period, clock.now(), SCOPED_BOARD_READ);
      return ok(entries.filter((entry) => seen.has(`x:${entry.xuid}`)).slice(0, BOARD_SIZE));
    }),
  );

  router.get(
    '/account/economy/seasons',
    withAccount(deps, (_ctx, auth) => {
      requireView(auth);
      return ok(store.wallets.seasons(auth.account.id).map((season) => ({ ...season, endedAt: iso(season.endedAt) })));
    }),
  );

  router.get(
    '/account/economy/ledger',
    withAccount(deps, async (ctx, auth) => {
      requireView(auth);
      const page = queryInteger(ctx.query, 'page', { min: 0, max: 1_000_000, fallback: 0 });
      const reason = ctx.query.get('reason');
      const kind = reason === null || reason === '' ? null : oneOf(LEDGER_KINDS)(reason, 'reason');
      const found = await deps.reads.run(auth, 'ledgerPage', auth.account.id, kind, page, LEDGER_PAGE_SIZE, auth.user.serverIds);
      return ok({ total: found.total, page, pageSize: LEDGER_PAGE_SIZE, rows: found.rows.map(ledgerView) });
    }),
  );

  router.get(
    '/account/economy/wallet',
    withAccount(deps, (ctx, auth) => {
      requireView(auth);
      const xuid = queryXuid(ctx.query);
      const accountId = auth.account.id;
      const wallet = store.wallets.wallet(accountId, xuid);
      if (!wallet) throw notFound(WALLET_TEXTS.noWallet);
      // A user limited to some servers knows nothing of a player never seen on them, as the player detail answers.
      if (auth.user.serverIds !== null && !store.players.player(accountId, `x:${xuid}`, auth.user.serverIds)) throw notFound(WALLET_TEXTS.noWallet);
      const now = clock.now();
      return ok({
        balance: wallet.points,
        rank: store.wallets.rank(accountId, wallet.points),
        playtimeSec: wallet.playtimeMinutes * 60,
        playtimeWeekSec: store.wallets.playtimeWeekSec(accountId, xuid, now),
        streak: store.wallets.streak(accountId, xuid, now),
        ledger: store.wallets.ledgerOf(accountId, xuid, WALLET_LEDGER).map(ledgerView),
      });
    }),
  );

  router.post(
    '/account/economy/adjust',
    withAccount(deps, async (ctx, auth) => {
      requirePermission(auth.user, 'economy.edit', { everyServer: true }, { noKey: WALLET_TEXTS.noKey, accountWide: WALLET_TEXTS.accountWide });
      const input = checkBody(await ctx.body(), {
        xuid: text({ max: 20 }),
        mode: oneOf(['give', 'take', 'set'] as const),
        amount: integer(0, 1_000_000_000),
        note: text({ trim: true, max: 120 }),
      });
      if (!XUID.test(input.xuid)) throw badRequest('xuid must be the digits of an Xbox user id.');
      const accountId = auth.account.id;
      store.transaction(() => {
        const wallet = store.wallets.wallet(accountId, input.xuid);
        if (!wallet) throw notFound(WALLET_TEXTS.noWallet);
        if (input.mode !== 'set' && input.amount === 0) throw badRequest(WALLET_TEXTS.zero);
        if (input.mode === 'take' && input.amount > wallet.points) throw badRequest(WALLET_TEXTS.tooMuch(wallet.points));
        const change = input.mode === 'give' ? input.amount : input.mode === 'take' ? -input.amount : input.amount - wallet.points;
        const at = clock.now();
        const by = auth.user.username;
        const balance = store.wallets.addEntry({ accountId, xuid: input.xuid, gamertag: wallet.gamertag, at, kind: 'admin', amount: change, detail: input.note, by });
        const verb = input.mode === 'give' ? `Gave ${input.amount} to` : input.mode === 'take' ? `Took ${input.amount} from` : `Set to ${input.amount} for`;
        store.history.addAudit({ accountId, at, by, action: input.mode === 'give' ? 'points.give' : input.mode === 'take' ? 'points.take' : 'points.set', detail: `${verb} ${wallet.gamertag} (balance ${balance})${input.note ? `: ${input.note}` : ''}` });
      });
      return noContent();
    }),
  );
}
