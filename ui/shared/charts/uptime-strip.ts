import type { TrendAnswer } from './trend-data.ts';
import { answerTimes } from './trend-data.ts';
import { numberFormat } from '../../core/number-format.ts';

export type UptimeTone = 'ok' | 'warn' | 'err' | 'idle';

export interface UptimeCell {
  readonly at: number;
  readonly tone: UptimeTone;
  /** Percent of the hour it ran; null when it was not meant to run (or nothing was recorded). */
  readonly percent: number | null;
}

export function uptimeTone(percent: number | null): UptimeTone {
  if (percent === null) return 'idle';
  if (percent >= 100) return 'ok';
  return percent <= 0 ? 'err' : 'warn';
}

export function uptimeCells(answer: TrendAnswer): UptimeCell[] {
  const times = answerTimes(answer);
  return answer.values.map((percent, index) => ({ at: times[index] ?? 0, tone: uptimeTone(percent), percent }));
}

export function percentText(value: number): string {
  return `${numberFormat({ maximumFractionDigits: 1 }).format(value)}%`;
}

/** The strip in one sentence: uptime over the hours it was meant to run, and how many hours were down in part or whole. */
export function uptimeSummary(cells: readonly UptimeCell[], span: string): string {
  const counted = cells.filter((cell) => cell.percent !== null);
  if (counted.length === 0) return `Uptime, ${span}: it was not meant to run, or nothing was recorded.`;
  const average = counted.reduce((sum, cell) => sum + (cell.percent ?? 0), 0) / counted.length;
  const down = counted.filter((cell) => cell.tone !== 'ok').length;
  const downText = down === 0 ? 'never down' : `down in ${down} of ${counted.length} ${counted.length === 1 ? 'hour' : 'hours'}`;
  return `Uptime, ${span}: ${percentText(average)} while meant to run, ${downText}.`;
}
