import { useServiceData, type Loaded } from '../../core/use-service-data.ts';
import type { TrendAnswer, TrendFormat } from './trend-data.ts';
import { dateTimeFormat } from '../../core/date-time-format.ts';
import { numberFormat } from '../../core/number-format.ts';

/** Charts ask again this often while shown; a newer answer is handed to the drawn chart as new data. */
export const TREND_POLL_MS = 60_000;

export type TrendSpan = '24h' | '7d';

export const TREND_SPANS: readonly (readonly [TrendSpan, string])[] = [
  ['24h', '24 hours'],
  ['7d', '7 days'],
];

export function spanText(span: TrendSpan): string {
  return span === '24h' ? 'last 24 hours' : 'last 7 days';
}

/** A trend from the service (null: nothing chosen yet), polled while shown; the last answer stays while a newer loads. */
export function useTrend<T = TrendAnswer>(path: string | null): Loaded<T> {
  return useServiceData<T>(path, { pollMs: TREND_POLL_MS, keepWhileLoading: true });
}

/** Counts (players, points) at times of the chosen span: a clock time within a day, a weekday and time within a week. */
export function spanFormat(span: TrendSpan): TrendFormat {
  const time = span === '24h' ? { hour: '2-digit', minute: '2-digit' } as const : { weekday: 'short', hour: '2-digit', minute: '2-digit' } as const;
  return { value: (value) => numberFormat({ maximumFractionDigits: 1 }).format(value), time: (at) => dateTimeFormat(time).format(at) };
}
