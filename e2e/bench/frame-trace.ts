// Reads a Chromium performance trace: how long the page's main thread worked in each frame, and on what.

export interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args?: Record<string, unknown>;
}

export interface FrameFigures {
  /** Frames the page produced in the window. */
  frames: number;
  /**
   * Main-thread work in each frame interval that had any, in ms. Where the page draws no frame for longer than the
   * display's frame period, the display's frames still split the time: a page that draws nothing is measured by
   * what its work takes of each frame, not lumped into one interval from its last drawing to its next.
   */
  perFrame: number[];
  /** Main-thread work in the whole window, in ms. */
  busyMs: number;
  windowMs: number;
  /** Work by kind over the window, in ms: style, layout, paint, and script with everything else. */
  byKind: Record<string, number>;
  /** Top-level tasks longer than 50 ms. */
  longTasks: number;
  /** Time by trace event name over the window, in ms; nested events count inside their parents too. */
  byEvent: Record<string, number>;
}

// Rendering steps. Paint events nest (the document's holds each layer's), so only the outermost one counts.
const kinds: Record<string, string> = {
  UpdateLayoutTree: 'style',
  ParseAuthorStyleSheet: 'style',
  Layout: 'layout',
  PrePaint: 'paint',
  Paint: 'paint',
  Layerize: 'paint',
  Commit: 'paint',
  UpdateLayer: 'paint',
};

// Headless Chromium's display refreshes at 60 Hz.
const displayFrameUs = 1_000_000 / 60;

/** The frame starts, with the display's frame ticks added in every stretch of at least 1.5 periods without one. */
function frameBoundaries(starts: readonly number[], from: number, to: number): number[] {
  const boundaries: number[] = [];
  let previous = from;
  for (const next of [...starts, to]) {
    while (next - previous > 1.5 * displayFrameUs) {
      previous += displayFrameUs;
      boundaries.push(previous);
    }
    if (next !== to) boundaries.push(next);
    previous = next;
  }
  return boundaries;
}

// Each task the thread's scheduler runs (category "toplevel"); tasks run inside another only in nested loops.
const taskEvent = 'ThreadControllerImpl::RunTask';

/** The tasks of a thread that run inside no other, in time order. */
function outermostTasks(events: readonly TraceEvent[]): TraceEvent[] {
  const tasks = events.filter((event) => event.name === taskEvent && event.ph === 'X').sort((a, b) => a.ts - b.ts);
  const outer: TraceEvent[] = [];
  let until = -Infinity;
  for (const task of tasks) {
    if (task.ts < until) continue;
    outer.push(task);
    until = task.ts + (task.dur ?? 0);
  }
  return outer;
}

/** The renderer main thread that did the most work: the page under test. */
function pageThread(events: readonly TraceEvent[]): { pid: number; tid: number } | null {
  const mains = new Set<string>();
  for (const event of events) {
    if (event.ph === 'M' && event.name === 'thread_name' && event.args?.name === 'CrRendererMain') mains.add(`${event.pid}:${event.tid}`);
  }
  const work = new Map<string, number>();
  for (const event of events) {
    const key = `${event.pid}:${event.tid}`;
    if (event.name === taskEvent && event.ph === 'X' && mains.has(key)) work.set(key, (work.get(key) ?? 0) + (event.dur ?? 0));
  }
  const [best] = [...work].sort((a, b) => b[1] - a[1]);
  if (!best) return null;
  const [pid, tid] = best[0].split(':').map(Number);
  return { pid: pid ?? 0, tid: tid ?? 0 };
}

/**
 * Splits the main thread's work into frame intervals (from one frame's start on the main thread to the next) and
 * sums the top-level tasks that began in each. Tasks of the window [from, to] (trace microseconds) only.
 */
export function frameFigures(events: readonly TraceEvent[], from: number, to: number): FrameFigures {
  const thread = pageThread(events);
  const empty: FrameFigures = { frames: 0, perFrame: [], busyMs: 0, windowMs: (to - from) / 1_000, byKind: {}, longTasks: 0, byEvent: {} };
  if (!thread) return empty;
  const onThread = events.filter((event) => event.pid === thread.pid && event.tid === thread.tid && event.ts >= from && event.ts <= to);
  const tasks = outermostTasks(onThread);
  const frameStarts = onThread
    .filter((event) => event.name === 'BeginMainThreadFrame' || event.name === 'BeginFrame')
    .map((event) => event.ts)
    .sort((a, b) => a - b);
  const unique = frameStarts.filter((ts, i) => i === 0 || ts !== frameStarts[i - 1]);
  const boundaries = frameBoundaries(unique, from, to);

  const perFrame: number[] = [];
  let next = 0;
  let current = 0;
  for (const task of tasks) {
    while (next < boundaries.length && (boundaries[next] ?? Infinity) <= task.ts) {
      if (current > 0) perFrame.push(current / 1_000);
      current = 0;
      next++;
    }
    current += task.dur ?? 0;
  }
  if (current > 0) perFrame.push(current / 1_000);

  const byKind: Record<string, number> = {};
  const byEvent: Record<string, number> = {};
  let countedUntil = -Infinity;
  for (const event of [...onThread].sort((a, b) => a.ts - b.ts)) {
    if (event.ph !== 'X') continue;
    if (event.name !== taskEvent && event.name !== 'RunTask') byEvent[event.name] = (byEvent[event.name] ?? 0) + (event.dur ?? 0) / 1_000;
    const kind = kinds[event.name];
    if (!kind || event.ts < countedUntil) continue;
    byKind[kind] = (byKind[kind] ?? 0) + (event.dur ?? 0) / 1_000;
    countedUntil = event.ts + (event.dur ?? 0);
  }
  const busy = tasks.reduce((sum, task) => sum + (task.dur ?? 0), 0) / 1_000;
  const rendering = Object.values(byKind).reduce((sum, ms) => sum + ms, 0);
  byKind.script = Math.max(0, busy - rendering);
  return {
    frames: unique.length,
    perFrame,
    busyMs: busy,
    windowMs: (to - from) / 1_000,
    byKind,
    longTasks: tasks.filter((task) => (task.dur ?? 0) > 50_000).length,
    byEvent,
  };
}
