// Records a Chromium performance trace of a page around one piece of work, between two user-timing marks, for the
// frame figures of frame-trace.ts.
import type { CDPSession, Page } from 'playwright-core';
import type { TraceEvent } from './frame-trace.ts';

// The detailed timeline category records stack traces for many DOM changes, which slows the page it measures; it
// is only needed to break the rendering work down further.
function categories(detailed: boolean): string {
  return [
    'devtools.timeline',
    ...(detailed ? ['disabled-by-default-devtools.timeline'] : []),
    'disabled-by-default-devtools.timeline.frame',
    'blink.user_timing',
    'toplevel',
  ].join(',');
}

/** The trace events while `run` works, and the window's start and end in trace time. */
export async function traced(
  cdp: CDPSession,
  page: Page,
  run: () => Promise<void>,
  { detailed = false }: { detailed?: boolean } = {},
): Promise<{ events: TraceEvent[]; from: number; to: number }> {
  const events: TraceEvent[] = [];
  const collect = ({ value }: { value: unknown[] }) => events.push(...(value as TraceEvent[]));
  cdp.on('Tracing.dataCollected', collect);
  const complete = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  await cdp.send('Tracing.start', { categories: categories(detailed), transferMode: 'ReportEvents' });
  await page.evaluate(() => performance.mark('bench-window-start'));
  await run();
  await page.evaluate(() => performance.mark('bench-window-end'));
  await cdp.send('Tracing.end');
  await complete;
  cdp.off('Tracing.dataCollected', collect);
  const mark = (name: string) => events.find((event) => event.name === name)?.ts;
  const from = mark('bench-window-start');
  const to = mark('bench-window-end');
  if (from === undefined || to === undefined) throw new Error('the trace has no window marks');
  return { events, from, to };
}
