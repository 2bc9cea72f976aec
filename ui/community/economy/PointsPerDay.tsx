import { useMemo } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { TrendChart } from '../../shared/charts/TrendChart.tsx';
import type { TrendData, TrendFormat } from '../../shared/charts/trend-data.ts';
import { useTrend } from '../../shared/charts/use-trend.ts';
import { EconomyPanel } from './EconomyPanel.tsx';
import { dateTimeFormat } from '../../core/date-time-format.ts';
import { numberFormat } from '../../core/number-format.ts';

export const POINT_DAYS = 30;
export const pointsPerDayPath = `/account/trends/points?days=${POINT_DAYS}`;

/** Points added to wallets and taken from them per calendar day of the economy's time zone, oldest first. */
export interface PointsPerDayAnswer {
  readonly timezone: string;
  readonly days: readonly { readonly day: string; readonly earned: number; readonly spent: number }[];
}

/** Each day drawn at its noon in UTC, so its date reads the same on the axis wherever the program runs. */
function noonOf(day: string): number {
  const [year = 0, month = 1, date = 1] = day.split('-').map(Number);
  return Date.UTC(year, month - 1, date, 12);
}

export function pointsPerDayData(answer: PointsPerDayAnswer): TrendData {
  return {
    times: answer.days.map((entry) => noonOf(entry.day)),
    lines: [
      { label: 'Earned', values: answer.days.map((entry) => entry.earned), colour: '--ok' },
      { label: 'Spent', values: answer.days.map((entry) => entry.spent), colour: '--err' },
    ],
  };
}

const format: TrendFormat = {
  value: (value) => numberFormat({ maximumFractionDigits: 0 }).format(value),
  time: (at) => dateTimeFormat({ day: 'numeric', month: 'short', timeZone: 'UTC' }).format(at),
};

/** The economy's points earned and spent per day over the last 30 days, drawn from the ledger. */
export function PointsPerDay({ currency }: { currency: string }) {
  const loaded = useTrend<PointsPerDayAnswer>(pointsPerDayPath);
  const data = useMemo(() => (loaded.data ? pointsPerDayData(loaded.data) : null), [loaded.data]);
  const zone = loaded.data?.timezone;
  return (
    <EconomyPanel
      title={`${currency} per day`}
      description={`Earned and spent by players on all your servers, the last ${POINT_DAYS} days${zone ? `, days in ${zone}` : ''}.`}
    >
      {loaded.error !== null && <ErrorBanner message={`Couldn't load ${currency} per day: ${loaded.error}`} retry={loaded.retry} />}
      {data ? (
        <TrendChart title={`${currency} earned and spent per day, last ${POINT_DAYS} days`} data={data} format={format} height={180} floor={10} />
      ) : (
        loaded.error === null && <div style={{ height: 180 }} aria-hidden="true" />
      )}
    </EconomyPanel>
  );
}
