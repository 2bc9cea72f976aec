// Where the bots page's memory goes with 200 bots drawn, measured in Chromium as a stand-in for the window's web
// view: the script heap, DOM nodes, layout objects and event listeners of the bots page (its list scrolled through so
// every row has been drawn once) beside a screen that draws almost nothing (Delete account) in the same tab, and how
// many elements one row and the sparklines add. Prints figures; it is no test and fails only when it cannot measure.
//
//   node --import tsx e2e/bench/bots-memory.bench.ts
//   node --import tsx e2e/bench/bots-memory.bench.ts --bots 500

import { loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import type { CDPSession, Page } from 'playwright-core';
import { LocalService, buildUi, freePort, openBrowser } from '../browser/harness.ts';
import { ServiceDeltas } from './service-deltas.ts';

const { values: options } = parseArgs({ options: { bots: { type: 'string', default: '200' } } });
const botCount = Number(options.bots);

interface Figures {
  heapMb: number;
  nodes: number;
  layoutObjects: number;
  listeners: number;
  svgElements: number;
}

async function figures(cdp: CDPSession, page: Page): Promise<Figures> {
  // Twice, so that what the first collection freed is gone too.
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name: string) => metrics.find((entry) => entry.name === name)?.value ?? 0;
  const counters = await cdp.send('Memory.getDOMCounters');
  return {
    heapMb: metric('JSHeapUsedSize') / 1_048_576,
    nodes: counters.nodes,
    layoutObjects: metric('LayoutObjects'),
    listeners: counters.jsEventListeners,
    svgElements: await page.evaluate(() => document.querySelectorAll('svg *').length),
  };
}

function line(label: string, at: Figures): string {
  return `${label.padEnd(34)} heap ${at.heapMb.toFixed(1).padStart(6)} MB, ${String(at.nodes).padStart(6)} nodes, ${String(at.layoutObjects).padStart(6)} layout objects, ${String(at.listeners).padStart(5)} listeners, ${String(at.svgElements).padStart(5)} SVG elements`;
}

const port = await freePort();
const ui = await buildUi(`http://127.0.0.1:${port}`);
const local = await LocalService.start(port, ui.dir, ['--fleet-size', String(botCount)]);
const { session } = await ServiceDeltas.start(local, 'anna');
const browser = await openBrowser();
try {
  const { page, context } = browser;
  await page.setViewportSize({ width: 1280, height: 820 });
  await page.addInitScript((record) => sessionStorage.setItem('quillon.dev.session', record), JSON.stringify(session));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(`${local.url}/#/delete-account`);
  await page.getByRole('heading', { level: 1, name: 'Delete account' }).waitFor();
  await page.getByText('Live', { exact: true }).waitFor();
  const quiet = await figures(cdp, page);

  await page.evaluate(() => {
    window.location.hash = '#/bots';
  });
  await page.locator('.page-status', { hasText: `of ${botCount} bots running` }).waitFor({ timeout: 60_000 });
  const first = await figures(cdp, page);
  // The list draws the rows near the view: scroll it through so that every row has been drawn once, as the host's probe does.
  const drawn = await page.evaluate(async () => {
    const seen = new Set<string>();
    const row = document.querySelector<HTMLElement>('[data-bot-id]');
    let area: Element | null = row;
    while (area && !/auto|scroll/.test(getComputedStyle(area).overflowY)) area = area.parentElement;
    const scroller = area ?? document.scrollingElement ?? document.documentElement;
    for (let i = 0; i < 400; i += 1) {
      for (const element of document.querySelectorAll<HTMLElement>('[data-bot-id]')) seen.add(element.dataset.botId ?? '');
      const before = scroller.scrollTop;
      scroller.scrollTop += 400;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      if (scroller.scrollTop === before) break;
    }
    return seen.size;
  });
  const scrolled = await figures(cdp, page);
  const rowElements = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('[data-bot-id]')];
    return rows.length ? rows.reduce((sum, row) => sum + row.querySelectorAll('*').length + 1, 0) / rows.length : 0;
  });

  console.log(`The bots page with ${botCount} bots in Chromium (rows seen while scrolling: ${drawn})`);
  console.log(line('Delete account (almost nothing)', quiet));
  console.log(line('bots page, first view', first));
  console.log(line('bots page, list scrolled through', scrolled));
  const extra = (key: keyof Figures) => scrolled[key] - quiet[key];
  console.log(
    `the bots page adds: heap ${extra('heapMb').toFixed(1)} MB, ${extra('nodes')} nodes (${(extra('nodes') / Math.max(1, drawn)).toFixed(0)} a row), ` +
      `${extra('layoutObjects')} layout objects, ${extra('listeners')} listeners, ${extra('svgElements')} SVG elements; one drawn row holds ${rowElements.toFixed(0)} elements`,
  );
  console.log(`load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
} finally {
  await browser.close();
  await local.stop();
  await ui.remove();
}
