/** A trend as the service answers it: evenly spaced buckets from `from`, a value or null (nothing recorded) each. */
export interface TrendAnswer {
  readonly from: string;
  readonly stepSec: number;
  readonly values: readonly (number | null)[];
}

/** Theme colours a line may be drawn in (custom properties of the theme). */
export type LineColour = '--accent' | '--ok' | '--warn' | '--err';

export interface TrendLine {
  readonly label: string;
  readonly values: readonly (number | null)[];
  readonly colour: LineColour;
}

/** What a chart draws: the times of the points (milliseconds) and one or more lines over them. */
export interface TrendData {
  readonly times: readonly number[];
  readonly lines: readonly TrendLine[];
}

export interface TrendFormat {
  readonly value: (value: number) => string;
  readonly time: (at: number) => string;
}

/** The bucket times of an answer: the start of each bucket. */
export function answerTimes(answer: TrendAnswer): number[] {
  const from = Date.parse(answer.from);
  return answer.values.map((_, index) => from + index * answer.stepSec * 1000);
}

export function singleLine(answer: TrendAnswer, label: string, colour: LineColour): TrendData {
  return { times: answerTimes(answer), lines: [{ label, values: answer.values, colour }] };
}

function lineSummary(line: TrendLine, times: readonly number[], format: TrendFormat): string {
  let latest: number | null = null;
  let high: number | null = null;
  let low: number | null = null;
  let sum = 0;
  let count = 0;
  line.values.forEach((value, index) => {
    if (value === null) return;
    latest = index;
    if (high === null || value > (line.values[high] ?? 0)) high = index;
    if (low === null || value < (line.values[low] ?? 0)) low = index;
    sum += value;
    count += 1;
  });
  if (latest === null || high === null || low === null) return `${line.label}: nothing recorded yet.`;
  const at = (index: number) => `${format.value(line.values[index] ?? 0)} (${format.time(times[index] ?? 0)})`;
  return `${line.label}: latest ${at(latest)}, highest ${at(high)}, lowest ${at(low)}, average ${format.value(sum / count)}.`;
}

/** The chart in one or two sentences, for those who cannot see it: per line its latest, highest, lowest and average. */
export function trendSummary(title: string, data: TrendData, format: TrendFormat): string {
  return [`${title}.`, ...data.lines.map((line) => lineSummary(line, data.times, format))].join(' ');
}

/** The values at one point, as read out when it is stepped to. */
export function readoutAt(data: TrendData, index: number, format: TrendFormat): string {
  const values = data.lines.map((line) => {
    const value = line.values[index];
    return `${line.label} ${value === null || value === undefined ? 'not recorded' : format.value(value)}`;
  });
  return `${format.time(data.times[index] ?? 0)}: ${values.join(', ')}`;
}

/** The point a key moves to from `current` (none yet: the latest), or null when the key does not step. */
export function steppedIndex(key: string, current: number | null, count: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const from = current === null ? last : Math.min(current, last);
  const page = Math.max(1, Math.round(count / 10));
  switch (key) {
    case 'ArrowLeft':
      return current === null ? last : Math.max(0, from - 1);
    case 'ArrowRight':
      return current === null ? last : Math.min(last, from + 1);
    case 'PageUp':
      return Math.max(0, from - page);
    case 'PageDown':
      return Math.min(last, from + page);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}

/** The columns uPlot draws: times in seconds, then each line's values. */
export function plotColumns(data: TrendData): [number[], ...(number | null)[][]] {
  return [data.times.map((at) => at / 1000), ...data.lines.map((line) => [...line.values])];
}

/** The top of a value axis: a little above the highest value, never below `floor`. */
export function valueTop(highest: number | null, floor: number): number {
  return Math.max(floor, Math.ceil((highest ?? 0) * 1.15));
}
