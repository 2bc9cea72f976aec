import { describe, expect, test } from 'vitest';
import { answerTimes, readoutAt, steppedIndex, trendSummary, valueTop, type TrendData, type TrendFormat } from './trend-data.ts';
import { uptimeCells, uptimeSummary } from './uptime-strip.ts';

const HOUR = 3_600_000;
const from = Date.UTC(2026, 2, 14, 0, 0);
const format: TrendFormat = { value: (value) => String(Math.round(value * 10) / 10), time: (at) => `${new Date(at).getUTCHours()}h` };

function hourly(values: (number | null)[]): TrendData {
  return { times: values.map((_, index) => from + index * HOUR), lines: [{ label: 'Players online', values, colour: '--accent' }] };
}

describe('trend data', () => {
  test('bucket times step from the answer\'s start', () => {
    expect(answerTimes({ from: '2026-03-14T00:00:00.000Z', stepSec: 900, values: [1, null, 3] })).toEqual([from, from + 900_000, from + 1_800_000]);
  });

  test.each([
    ['latest, highest, lowest and average over the recorded points', [4, null, 10, 2, null], 'Players online: latest 2 (3h), highest 10 (2h), lowest 2 (3h), average 5.3.'],
    ['the first of equal highs', [7, 7, 1], 'Players online: latest 1 (2h), highest 7 (0h), lowest 1 (2h), average 5.'],
    ['nothing recorded', [null, null], 'Players online: nothing recorded yet.'],
  ])('summary: %s', (_name, values, expected) => {
    expect(trendSummary('Players online on X, last 24 hours', hourly(values), format)).toBe(`Players online on X, last 24 hours. ${expected}`);
  });

  test('a summary and a readout cover every line', () => {
    const data: TrendData = {
      times: [from, from + HOUR],
      lines: [
        { label: 'Earned', values: [10, 20], colour: '--ok' },
        { label: 'Spent', values: [5, null], colour: '--err' },
      ],
    };
    expect(trendSummary('Points', data, format)).toBe(
      'Points. Earned: latest 20 (1h), highest 20 (1h), lowest 10 (0h), average 15. Spent: latest 5 (0h), highest 5 (0h), lowest 5 (0h), average 5.',
    );
    expect(readoutAt(data, 1, format)).toBe('1h: Earned 20, Spent not recorded');
  });

  test.each([
    ['ArrowLeft', null, 23],
    ['ArrowRight', null, 23],
    ['ArrowLeft', 5, 4],
    ['ArrowLeft', 0, 0],
    ['ArrowRight', 23, 23],
    ['Home', 12, 0],
    ['End', 3, 23],
    ['PageUp', 12, 10],
    ['PageDown', 22, 23],
    // A point beyond a shorter answer moves from the last one.
    ['ArrowLeft', 40, 22],
    ['Enter', 5, null],
  ] as const)('%s from %s steps to %s', (key, current, expected) => {
    expect(steppedIndex(key, current, 24)).toBe(expected);
  });

  test('no points: no stepping', () => {
    expect(steppedIndex('Home', null, 0)).toBeNull();
  });

  test.each([
    [null, 5, 5],
    [3, 5, 5],
    [40, 5, 46],
  ] as const)('value axis top for highest %s with floor %s is %s', (highest, floor, top) => {
    expect(valueTop(highest, floor)).toBe(top);
  });

  test('uptime cells and summary: full hours, hours down in part or whole, hours it was not meant to run', () => {
    const cells = uptimeCells({ from: '2026-03-14T00:00:00.000Z', stepSec: 3600, values: [100, 50, 0, null, 100] });
    expect(cells.map((cell) => cell.tone)).toEqual(['ok', 'warn', 'err', 'idle', 'ok']);
    expect(uptimeSummary(cells, 'last 7 days')).toBe('Uptime, last 7 days: 62.5% while meant to run, down in 2 of 4 hours.');
    expect(uptimeSummary(cells.slice(3), 'last 7 days')).toBe('Uptime, last 7 days: 100% while meant to run, never down.');
    expect(uptimeSummary([], 'last 7 days')).toBe('Uptime, last 7 days: it was not meant to run, or nothing was recorded.');
  });
});
