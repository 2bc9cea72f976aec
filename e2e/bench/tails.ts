// How a benchmark states a figure: the middle, the tail and the worst with the number of samples and their spread,
// and a verdict that goes by the 95th percentile, so a figure whose median meets its goal while one frame in twenty
// misses it is not called met.

/** The value at percentile `p` (0 to 100) by nearest rank; 0 for no values. */
export function percentile(values: readonly number[], p: number): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length));
  return sorted[Math.min(sorted.length, rank) - 1] ?? 0;
}

/** The middle value; of an even count, the mean of the middle two. */
export function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}

export function mean(values: readonly number[]): number {
  return values.length ? values.reduce((sum, value) => sum + value, 0) / values.length : 0;
}

export interface Tails {
  readonly count: number;
  readonly mean: number;
  readonly median: number;
  readonly p95: number;
  readonly worst: number;
  readonly best: number;
  /** The middle half lies between these. */
  readonly p25: number;
  readonly p75: number;
}

export function tails(values: readonly number[]): Tails {
  return {
    count: values.length,
    mean: mean(values),
    median: median(values),
    p95: percentile(values, 95),
    worst: values.length ? Math.max(...values) : 0,
    best: values.length ? Math.min(...values) : 0,
    p25: percentile(values, 25),
    p75: percentile(values, 75),
  };
}

export interface Goal {
  /** The most the figure may be. */
  readonly atMost: number;
  /** Which figure the goal is about: the 95th percentile unless the goal names the mean or the worst. */
  readonly of?: 'p95' | 'mean' | 'worst';
}

/** "met" or "NOT met" for the goal, naming the figure it went by. */
export function verdict(figures: Tails, goal: Goal, unit = 'ms'): string {
  const of = goal.of ?? 'p95';
  const value = figures[of];
  return `goal ${of} at most ${goal.atMost.toFixed(1)} ${unit}: ${value <= goal.atMost ? 'met' : 'NOT met'}`;
}

/** One line: mean, median, p95 and worst, the sample count and the middle half, and the verdict when there is a goal. */
export function tailLine(label: string, values: readonly number[], goal?: Goal, unit = 'ms'): string {
  const figures = tails(values);
  const f = (value: number) => value.toFixed(2);
  const line =
    `${label}: mean ${f(figures.mean)}, median ${f(figures.median)}, p95 ${f(figures.p95)}, worst ${f(figures.worst)} ${unit} ` +
    `(n=${figures.count}, middle half ${f(figures.p25)} to ${f(figures.p75)})`;
  return goal ? `${line}; ${verdict(figures, goal, unit)}` : line;
}
