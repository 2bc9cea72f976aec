import { withQuery } from '../../core/service-path.ts';

/** The filter keys of the logs screen's address; `name` only labels the player filter. */
export const filterKeys = ['types', 'serverId', 'player', 'name', 'botId', 'q', 'from', 'to'] as const;
export type FilterKey = (typeof filterKeys)[number];

export interface LogFilters {
  readonly types: readonly string[];
  readonly serverId: string;
  readonly player: string;
  readonly name: string;
  readonly botId: string;
  readonly q: string;
  /** YYYY-MM-DD or empty. */
  readonly from: string;
  readonly to: string;
}

/** The filters written in an address query; a missing key is empty. */
export function filtersOf(query: URLSearchParams): LogFilters {
  const text = (key: FilterKey) => query.get(key) ?? '';
  const types = text('types');
  return {
    types: types === '' ? [] : types.split(',').filter((type) => type !== ''),
    serverId: text('serverId'),
    player: text('player'),
    name: text('name'),
    botId: text('botId'),
    q: text('q'),
    from: validDay(text('from')),
    to: validDay(text('to')),
  };
}

function validDay(text: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(text) && !Number.isNaN(Date.parse(`${text}T00:00:00`)) ? text : '';
}

/**
 * The query after a filter change: the other keys as they were, each changed key set to its new value or removed
 * when the new value is empty.
 */
export function changedQuery(current: URLSearchParams, changes: Partial<Record<FilterKey, string>>): URLSearchParams {
  const next = new URLSearchParams(current);
  for (const [key, value] of Object.entries(changes)) {
    if (value === undefined) continue;
    if (value === '') next.delete(key);
    else next.set(key, value);
  }
  return next;
}

/** The screen's address for a query. */
export function logsPath(query: URLSearchParams): string {
  const text = query.toString();
  return text === '' ? '/logs' : `/logs?${text}`;
}

/** What a page of entries depends on; `name` is no part of it. */
export function filterSignature(filters: LogFilters): string {
  return JSON.stringify([filters.types, filters.serverId, filters.player, filters.botId, filters.q, filters.from, filters.to]);
}

export function anyFilterActive(filters: LogFilters): boolean {
  return filters.types.length > 0 || [filters.serverId, filters.player, filters.botId, filters.q, filters.from, filters.to].some((value) => value !== '');
}

/** The start (00:00:00.000) or end (23:59:59.999) of a local day, in UTC. */
export function localDayBound(day: string, end: boolean): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  const local = end ? new Date(year, month - 1, date, 23, 59, 59, 999) : new Date(year, month - 1, date, 0, 0, 0, 0);
  return local.toISOString();
}

export const LOG_PAGE_SIZE = 50;

/** The service path of one page: limit, the set filters in order, then the cursor. */
export function logsRequestPath(filters: LogFilters, cursor: string | null): string {
  return withQuery('/account/logs', {
    limit: LOG_PAGE_SIZE,
    types: filters.types.join(','),
    serverId: filters.serverId,
    player: filters.player,
    botId: filters.botId,
    q: filters.q,
    from: filters.from === '' ? null : localDayBound(filters.from, false),
    to: filters.to === '' ? null : localDayBound(filters.to, true),
    cursor,
  });
}
