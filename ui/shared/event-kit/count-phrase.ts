import { groupedNumber } from '../../core/number-format.ts';

/** "1 entry", "12 entries", "1,500 points": the number with the user's digit grouping and the fitting noun. */
export function countPhrase(count: number, singular: string, plural = `${singular}s`): string {
  return `${groupedNumber(count)} ${count === 1 ? singular : plural}`;
}
