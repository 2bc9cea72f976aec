import { withAccount } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { iso } from '../clock.ts';
import { badRequest } from '../http/errors.ts';
import { ok } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { queryInteger } from '../http/validate.ts';
import type { User } from '../store.ts';
import { LOG_KINDS, parseLogCursor, type LogFilter, type LogKind } from '../store/logs.ts';

export const LOG_PAGE_MAX = 100;
const TEXT_MAX = 200;

/** Sign-ins and changes to the account are the owner's to read; the other kinds are everyone's. */
export function logKindsFor(user: User): LogKind[] {
  return user.owner ? [...LOG_KINDS] : LOG_KINDS.filter((kind) => kind !== 'signin' && kind !== 'change');
}

function queryText(query: URLSearchParams, name: string): string | undefined {
  const value = query.get(name);
  if (value === null || value.trim() === '') return undefined;
  if (value.length > TEXT_MAX) throw badRequest(`${name} must be at most ${TEXT_MAX} characters.`);
  return value;
}

/**
 * The free-text search, in lower case as the index holds it. Control characters (a NUL among them) are in no log
 * text and break the full-text query, so they are refused with a text rather than failing the search.
 */
function searchText(query: URLSearchParams): string | undefined {
  const q = queryText(query, 'q')?.trim().toLowerCase();
  // eslint-disable-next-line no-control-regex
  if (q !== undefined && /[\u0000-\u001f\u007f]/.test(q)) throw badRequest("q can't contain control characters such as line breaks.");
  return q;
}

function queryTime(query: URLSearchParams, name: string): number | undefined {
  const value = query.get(name);
  if (value === null || value === '') return undefined;
  const time = /^\d{4}-\d{2}-\d{2}T/.test(value) ? Date.parse(value) : Number.NaN;
  if (Number.isNaN(time)) throw badRequest(`${name} must be an ISO 8601 time such as 2025-01-31T12:00:00Z.`);
  return time;
}

/**
 * The account's merged log, newest first, page by page with a cursor. A user limited to some servers reads only
 * their servers' entries; kinds the user may not read are neither offered nor answered.
 */
export function registerLogRoutes(router: Router, deps: Deps): void {
  router.get(
    '/account/logs',
    withAccount(deps, async (ctx, auth) => {
      const { query } = ctx;
      const limit = queryInteger(query, 'limit', { min: 1, max: LOG_PAGE_MAX, fallback: 50 });
      const offered = logKindsFor(auth.user);
      const asked = queryText(query, 'types');
      const types = asked === undefined ? offered : offered.filter((kind) => asked.split(',').includes(kind));
      const cursorText = query.get('cursor');
      const cursor = cursorText === null || cursorText === '' ? null : parseLogCursor(cursorText);
      if (cursorText !== null && cursorText !== '' && cursor === null) throw badRequest('cursor is not valid.');
      const q = searchText(query);
      const filter: LogFilter = {
        accountId: auth.account.id,
        types,
        scope: auth.user.serverIds,
        serverId: queryText(query, 'serverId'),
        player: queryText(query, 'player'),
        botId: queryText(query, 'botId'),
        q,
        from: queryTime(query, 'from'),
        to: queryTime(query, 'to'),
      };
      if (types.length === 0) return ok({ rows: [], types: offered, counts: {}, next: null });
      const page = await deps.reads.run(auth, 'logView', filter, limit, cursor, offered);
      return ok({
        rows: page.rows.map((row) => ({ key: `log_${row.seq}`, type: row.type, at: iso(row.at), serverId: row.serverId, by: row.by, data: row.data })),
        types: offered,
        counts: page.counts,
        next: page.next,
      });
    }),
  );
}
