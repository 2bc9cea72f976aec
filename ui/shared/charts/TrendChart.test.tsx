import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type uPlot from 'uplot';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { TrendChart } from './TrendChart.tsx';
import type { TrendData, TrendFormat } from './trend-data.ts';

// uPlot draws on a canvas, which jsdom lacks: a stand-in records what the chart hands it.
const plots: FakePlot[] = [];
class FakePlot {
  readonly data: unknown[] = [];
  readonly cursor: { idx: number | null } = { idx: null };
  readonly width: number;
  destroyed = false;
  constructor(
    readonly options: uPlot.Options,
    data: unknown,
  ) {
    this.width = options.width;
    this.data.push(data);
    plots.push(this);
  }
  setData(data: unknown) {
    this.data.push(data);
  }
  setCursor() {}
  setSize() {}
  valToPos(value: number) {
    return value;
  }
  destroy() {
    this.destroyed = true;
  }
}
vi.mock('./load-uplot.ts', () => ({ default: FakePlot }));

const HOUR = 3_600_000;
const from = Date.UTC(2026, 2, 14, 10);
const format: TrendFormat = { value: (value) => String(Math.round(value * 10) / 10), time: (at) => `${new Date(at).getUTCHours()}:00` };
const data = (values: (number | null)[]): TrendData => ({
  times: values.map((_, index) => from + index * HOUR),
  lines: [{ label: 'Players online', values, colour: '--accent' }],
});

afterEach(() => {
  plots.length = 0;
  document.documentElement.style.removeProperty('--accent');
});

describe('TrendChart', () => {
  test('is named by its title, described by its summary, and reads each point out as the arrow keys step', async () => {
    render(<TrendChart title="Players online on Isle, last 24 hours" data={data([3, 8, null, 5])} format={format} />);
    const chart = screen.getByRole('img', { name: 'Players online on Isle, last 24 hours' });
    expect(chart).toHaveAccessibleDescription(
      'Players online on Isle, last 24 hours. Players online: latest 5 (13:00), highest 8 (11:00), lowest 3 (10:00), average 5.3.',
    );
    await waitFor(() => expect(plots).toHaveLength(1));
    chart.focus();
    fireEvent.keyDown(chart, { key: 'ArrowLeft' });
    expect(screen.getByText('13:00: Players online 5')).toBeInTheDocument();
    fireEvent.keyDown(chart, { key: 'ArrowLeft' });
    expect(screen.getByText('12:00: Players online not recorded')).toBeInTheDocument();
    fireEvent.keyDown(chart, { key: 'Home' });
    expect(screen.getByText('10:00: Players online 3')).toBeInTheDocument();
    fireEvent.blur(chart);
    expect(screen.queryByText(/^10:00/)).toBeNull();
  });

  test('a newer answer is handed to the same plot; leaving destroys it', async () => {
    const { rerender, unmount } = render(<TrendChart title="T" data={data([1, 2])} format={format} />);
    await waitFor(() => expect(plots).toHaveLength(1));
    rerender(<TrendChart title="T" data={data([1, 2, 4])} format={format} />);
    const plot = plots[0];
    expect(plots).toHaveLength(1);
    expect(plot?.data.at(-1)).toEqual([[from / 1000, from / 1000 + 3600, from / 1000 + 7200], [1, 2, 4]]);
    expect(screen.getByRole('img', { name: 'T' })).toHaveAccessibleDescription(/latest 4 \(12:00\)/);
    unmount();
    expect(plot?.destroyed).toBe(true);
  });

  test('draws in the theme\'s colours as they are when it draws', async () => {
    render(<TrendChart title="T" data={data([1, 2])} format={format} />);
    await waitFor(() => expect(plots).toHaveLength(1));
    const stroke = plots[0]?.options.series[1]?.stroke as () => string;
    document.documentElement.style.setProperty('--accent', '#123456');
    expect(stroke()).toBe('#123456');
    document.documentElement.style.setProperty('--accent', '#abcdef');
    expect(stroke()).toBe('#abcdef');
  });

  test('hovering a point reads it out too', async () => {
    render(<TrendChart title="T" data={data([1, 2])} format={format} />);
    await waitFor(() => expect(plots).toHaveLength(1));
    const plot = plots[0] as FakePlot;
    const hover = plot.options.hooks?.setCursor?.[0];
    plot.cursor.idx = 1;
    act(() => hover?.(plot as unknown as uPlot));
    expect(screen.getByText('11:00: Players online 2')).toBeInTheDocument();
  });
});
