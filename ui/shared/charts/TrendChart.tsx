import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type uPlot from 'uplot';
import { plotColumns, readoutAt, steppedIndex, trendSummary, valueTop, type LineColour, type TrendData, type TrendFormat } from './trend-data.ts';
import './trend-chart.css';

/** Whole steps for the value axis, so counts never read 2.5. */
const VALUE_STEPS = [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10_000, 25_000, 50_000, 100_000, 250_000, 500_000, 1_000_000];

/** A colour of the theme as it is now, read when the chart draws, so the chart follows the theme. */
function themeColour(name: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

function tint(colour: LineColour): string {
  return `rgb(${themeColour(`${colour}-rgb`)} / 0.14)`;
}

export interface TrendChartProps {
  /** What is drawn over which span ("Players online on The Island PvE, last 24 hours"): the chart's name. */
  title: string;
  data: TrendData;
  format: TrendFormat;
  height?: number;
  /** The lowest top of the value axis, so a quiet trend is not blown up to the full height. */
  floor?: number;
}

/** Room for the longest label of the value axis (about 7 px a character at 11 px), so "15,000" is never cut. */
function valueAxisWidth(_plot: uPlot, labels: string[] | null): number {
  const longest = (labels ?? []).reduce((most, label) => Math.max(most, label.length), 2);
  return 18 + longest * 7;
}

interface Latest {
  data: TrendData;
  floor: number;
}

function plotOptions(width: number, height: number, data: TrendData, latest: { current: Latest }, hover: (index: number | null) => void): uPlot.Options {
  const line = () => themeColour('--line');
  const font = `11px ${themeColour('--font-body') || 'sans-serif'}`;
  const axis = { stroke: () => themeColour('--muted'), font, grid: { stroke: line, width: 1 }, ticks: { stroke: line, width: 1, size: 4 } };
  const single = data.lines.length === 1;
  return {
    width,
    height,
    legend: { show: false },
    cursor: { drag: { x: false, y: false }, points: { size: 7 } },
    scales: { x: { time: true }, y: { range: (_plot, _min, max) => [0, valueTop(max, latest.current.floor)] } },
    axes: [axis, { ...axis, size: valueAxisWidth, incrs: VALUE_STEPS }],
    series: [
      {},
      ...data.lines.map((trendLine) => ({
        label: trendLine.label,
        stroke: () => themeColour(trendLine.colour),
        fill: single ? () => tint(trendLine.colour) : undefined,
        width: 1.5,
        points: { show: false },
      })),
    ],
    hooks: { setCursor: [(plot: uPlot) => hover(plot.cursor.idx ?? null)] },
  };
}

/**
 * A trend drawn with uPlot, which is fetched the first time a chart is shown. Its text alternative: the chart is
 * named by its title and described by a summary sentence under it; focused, the arrow keys (and Home, End, Page Up,
 * Page Down) step through the points and read each one out. A newer answer is handed to the chart as data, never
 * by building it again, and the chart follows its container's width.
 */
export function TrendChart({ title, data, format, height = 160, floor = 5 }: TrendChartProps) {
  const summaryId = useId();
  const summary = useMemo(() => trendSummary(title, data, format), [title, data, format]);
  const [index, setIndex] = useState<number | null>(null);
  const hostRef = useRef<HTMLDivElement>(null);
  const plotRef = useRef<uPlot | null>(null);
  const latest = useRef<Latest>({ data, floor });
  const shape = data.lines.map((line) => `${line.label}\u0000${line.colour}`).join('\u0001');

  useEffect(() => {
    latest.current = { data, floor };
  }, [data, floor]);

  // Built once per set of lines (and height); everything else reaches it through setData and setSize.
  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    let cancelled = false;
    let observer: ResizeObserver | null = null;
    void import('./load-uplot.ts').then(({ default: UPlot }) => {
      if (cancelled) return;
      const current = latest.current.data;
      const plot = new UPlot(plotOptions(host.clientWidth || 300, height, current, latest, setIndex), plotColumns(current), host);
      plotRef.current = plot;
      if (typeof ResizeObserver !== 'undefined') {
        observer = new ResizeObserver(() => {
          if (host.clientWidth > 0 && host.clientWidth !== plot.width) plot.setSize({ width: host.clientWidth, height });
        });
        observer.observe(host);
      }
    }).catch(() => {
      // Without a drawn chart (its file could not be fetched, or no canvas) the summary and the readout still tell it all.
    });
    return () => {
      cancelled = true;
      observer?.disconnect();
      plotRef.current?.destroy();
      plotRef.current = null;
    };
  }, [shape, height]);

  useEffect(() => {
    plotRef.current?.setData(plotColumns(data));
  }, [data]);

  const count = data.times.length;
  const shown = index === null || index >= count ? null : index;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = steppedIndex(event.key, shown, count);
    if (next === null) return;
    event.preventDefault();
    setIndex(next);
    const plot = plotRef.current;
    const time = data.times[next];
    if (plot && time !== undefined) {
      const value = data.lines.map((line) => line.values[next]).find((entry) => entry !== null && entry !== undefined) ?? 0;
      plot.setCursor({ left: plot.valToPos(time / 1000, 'x'), top: plot.valToPos(value, 'y') });
    }
  };

  return (
    <figure className="trend-chart">
      {data.lines.length > 1 && (
        <ul className="trend-legend" aria-hidden="true">
          {data.lines.map((line) => (
            <li key={line.label}>
              <span className="trend-marker" style={{ background: `var(${line.colour})` }} />
              {line.label}
            </li>
          ))}
        </ul>
      )}
      <div
        ref={hostRef}
        className="trend-plot"
        style={{ height }}
        role="img"
        aria-label={title}
        aria-describedby={summaryId}
        tabIndex={0}
        onKeyDown={onKeyDown}
        onBlur={() => setIndex(null)}
      />
      <p className="trend-readout" aria-live="polite">
        {shown === null ? '' : readoutAt(data, shown, format)}
      </p>
      <figcaption id={summaryId} className="trend-summary">
        {summary}
      </figcaption>
    </figure>
  );
}
