// The bots page with a large fleet while the live feed is busy: how long the page's main thread works per frame to
// merge the deltas and draw the result, from a Chromium trace. The local service runs in test mode with its main demo
// account filled up to the fleet size; the benchmark changes bots through its control surface and the service pushes
// the deltas. Prints figures; it is no test and fails only when it cannot measure.
//
//   npm run bench:bots                       1,000 bots, 50 deltas a second, three runs of 10 s
//   npm run bench:bots -- --bots 2000 --rate 100 --seconds 20 --runs 5
//   npm run bench:bots -- --profile --events --detailed-trace --save-trace trace.json   (where the time goes)

import { spawnSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import type { CDPSession } from 'playwright-core';
import { LocalService, buildUi, freePort, openBrowser, repoRoot } from '../browser/harness.ts';
import { ServiceDeltas } from './service-deltas.ts';
import { frameFigures, type FrameFigures, type TraceEvent } from './frame-trace.ts';
import { traced } from './page-trace.ts';
import { tailLine, type Goal } from './tails.ts';

const { values: options } = parseArgs({
  options: {
    bots: { type: 'string', default: '1000' },
    rate: { type: 'string', default: '50' },
    seconds: { type: 'string', default: '10' },
    // Measured windows on the bots page; the verdict goes by their median, as single runs on a busy machine scatter.
    runs: { type: 'string', default: '3' },
    // Leave the side panel closed.
    'no-panel': { type: 'boolean', default: false },
    // Also print the trace events that took the most time.
    events: { type: 'boolean', default: false },
    // Trace with the detailed timeline category as well (more overhead, more detail).
    'detailed-trace': { type: 'boolean', default: false },
    // Write the bots page's trace to this file (it opens in the browser's performance panel).
    'save-trace': { type: 'string' },
    // Also record a CPU profile of the run and print the functions that took the most time.
    profile: { type: 'boolean', default: false },
  },
});
const botCount = Number(options.bots);
const rate = Number(options.rate);
const seconds = Number(options.seconds);
const runs = Math.max(1, Number(options.runs));
const goal: Goal = { atMost: 8 };
// The feed's own cost where the screen reads no bot (only the frame's counts do), and on Players, which reads the
// server list: both by their mean per frame.
const elsewhere = [
  { path: '/delete-account', heading: 'Delete account', goal: { atMost: 1, of: 'mean' } },
  { path: '/players', heading: 'Players', goal: { atMost: 1.5, of: 'mean' } },
] as const;

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number };
}

async function profiled(cdp: CDPSession, run: () => Promise<void>): Promise<void> {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await run();
  const { profile } = (await cdp.send('Profiler.stop')) as unknown as {
    profile: { nodes: ProfileNode[]; samples: number[]; timeDeltas: number[] };
  };
  const selfTime = new Map<number, number>();
  profile.samples.forEach((id, i) => selfTime.set(id, (selfTime.get(id) ?? 0) + (profile.timeDeltas[i] ?? 0)));
  const byFunction = new Map<string, number>();
  for (const node of profile.nodes) {
    const { functionName, url, lineNumber, columnNumber } = node.callFrame;
    const name = `${functionName || '(anonymous)'} ${url ? `${url.split('/').pop()}:${lineNumber + 1}:${columnNumber + 1}` : ''}`;
    byFunction.set(name, (byFunction.get(name) ?? 0) + (selfTime.get(node.id) ?? 0));
  }
  console.log('\nCPU profile, self time:');
  for (const [name, micros] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
    console.log(`  ${(micros / 1_000).toFixed(0).padStart(6)} ms  ${name}`);
  }
}

function report(title: string, figures: FrameFigures, deltas = 0, frameGoal?: Goal): void {
  const frames = figures.perFrame;
  const kinds = Object.entries(figures.byKind)
    .map(([kind, ms]) => `${kind} ${ms.toFixed(0)} ms`)
    .join(', ');
  console.log(`\n${title}`);
  console.log(`  window ${(figures.windowMs / 1_000).toFixed(1)} s, ${figures.frames} frames, main thread busy ${figures.busyMs.toFixed(0)} ms (${((figures.busyMs / figures.windowMs) * 100).toFixed(1)}%)`);
  console.log(`  ${tailLine('work per frame', frames, frameGoal)}`);
  console.log(`  by kind: ${kinds}; tasks over 50 ms: ${figures.longTasks}`);
  if (deltas > 0) console.log(`  main thread per delta: ${(figures.busyMs / deltas).toFixed(2)} ms`);
  if (options.events) {
    const top = Object.entries(figures.byEvent).sort((a, b) => b[1] - a[1]).slice(0, 20);
    console.log('  trace events (nested ones also count in their parents):');
    for (const [name, ms] of top) console.log(`    ${ms.toFixed(0).padStart(6)} ms  ${name}`);
  }
}

/** The UI built unminified, so the profile names functions as the code does. */
async function buildReadableUi(baseUrl: string): Promise<{ dir: string; remove(): Promise<void> }> {
  const dir = await mkdtemp(path.join(tmpdir(), 'quillon-ui-'));
  const vite = path.join(repoRoot, 'node_modules/vite/bin/vite.js');
  const result = spawnSync(process.execPath, [vite, 'build', '--minify', 'false', '--logLevel', 'warn'], {
    cwd: repoRoot,
    env: { ...process.env, QUILLON_SERVICE_BASE_URL: baseUrl, QUILLON_UI_OUT: dir },
    encoding: 'utf8',
  });
  if (result.status !== 0) throw new Error(`vite build failed:\n${result.stdout}${result.stderr}`);
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

async function main(): Promise<void> {
  const port = await freePort();
  console.log(`building the UI for 127.0.0.1:${port} …`);
  const baseUrl = `http://127.0.0.1:${port}`;
  const ui = options.profile ? await buildReadableUi(baseUrl) : await buildUi(baseUrl);
  const local = await LocalService.start(port, ui.dir, ['--fleet-size', String(botCount)]);
  const { deltas: service, session } = await ServiceDeltas.start(local, 'anna');
  const browser = await openBrowser();
  try {
    const { page, context } = browser;
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    // Signed in already, the way the program finds a kept session outside the desktop host.
    await page.addInitScript((record) => sessionStorage.setItem('quillon.dev.session', record), JSON.stringify(session));
    await page.goto(`${local.url}/#/bots`);
    await page.locator('.page-status', { hasText: `of ${botCount} bots running` }).waitFor({ timeout: 60_000 });
    await page.getByText('Live', { exact: true }).waitFor();
    // One bot open in the side panel, as a user watching the page would have.
    if (!options['no-panel']) {
      await page.locator('[data-bot-id]').nth(3).click();
      await page.getByRole('region', { name: /^Bot / }).waitFor();
    }
    const rows = await page.locator('[data-bot-id]').count();
    console.log(`${botCount} bots, ${rows} rows drawn near the view, live feed open; ${rate} deltas a second for ${seconds} s`);

    // Long animation frames (over 50 ms), as the page itself sees them.
    await page.evaluate(() => {
      const seen: number[] = [];
      (window as unknown as { benchLongFrames: number[] }).benchLongFrames = seen;
      try {
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) seen.push(entry.duration);
        }).observe({ type: 'long-animation-frame', buffered: false });
      } catch {
        // Not offered by this browser: the trace still counts long tasks.
      }
    });

    const cdp = await context.newCDPSession(page);
    // Warm up: the first deltas compile the code paths they run.
    await service.pushDeltas(rate, 2_000);
    const detailed = { detailed: options['detailed-trace'] === true };
    const quiet = await traced(cdp, page, () => new Promise((resolve) => setTimeout(resolve, 3_000)), detailed);
    const measured: { figures: FrameFigures; sent: number; events: TraceEvent[] }[] = [];
    for (let i = 0; i < runs; i++) {
      let run = { sent: 0, elapsedMs: 0 };
      const busy = await traced(cdp, page, async () => {
        run = await service.pushDeltas(rate, seconds * 1_000);
        // The last delta's frame.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
      }, detailed);
      measured.push({ figures: frameFigures(busy.events, busy.from, busy.to), sent: run.sent, events: busy.events });
    }
    if (options.profile) await profiled(cdp, () => service.pushDeltas(rate, seconds * 1_000).then(() => undefined));
    const longFrames = await page.evaluate(() => (window as unknown as { benchLongFrames: number[] }).benchLongFrames);

    // The same deltas on other screens: what the live feed and the frame cost without the bots page.
    const onOtherScreens: { title: string; figures: FrameFigures; sent: number; goal: Goal }[] = [];
    for (const screen of elsewhere) {
      await page.evaluate((hash) => {
        window.location.hash = hash;
      }, `#${screen.path}`);
      await page.getByRole('heading', { level: 1, name: screen.heading }).waitFor();
      await service.pushDeltas(rate, 1_000);
      // What the last screen left behind (the bots page's thousands of rows) is collected before measuring, so that
      // collection is not counted as the feed's cost on this screen.
      await cdp.send('HeapProfiler.collectGarbage');
      let sent = 0;
      const trace = await traced(cdp, page, async () => {
        sent = (await service.pushDeltas(rate, seconds * 1_000)).sent;
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
      }, detailed);
      onOtherScreens.push({ title: screen.heading, figures: frameFigures(trace.events, trace.from, trace.to), sent, goal: screen.goal });
      if (options.profile) await profiled(cdp, () => service.pushDeltas(rate, seconds * 1_000).then(() => undefined));
    }

    if (options['save-trace']) await writeFile(options['save-trace'], JSON.stringify({ traceEvents: measured[0]?.events ?? [] }));
    const idle = frameFigures(quiet.events, quiet.from, quiet.to);
    report('quiet page (no deltas), for comparison', idle);
    for (const other of onOtherScreens) {
      report(`the live feed on ${other.title}, ${botCount} bots, ${rate} deltas a second`, other.figures, other.sent, other.goal);
    }
    measured.forEach(({ figures, sent }, i) => report(`the bots page, ${botCount} bots, ${rate} deltas a second (run ${i + 1} of ${runs})`, figures, sent));
    console.log(`  long animation frames seen by the page: ${longFrames.length}${longFrames.length ? ` (max ${Math.max(...longFrames).toFixed(0)} ms)` : ''}`);
    console.log(`\n${tailLine(`the bots page, work per frame over all ${runs} runs`, measured.flatMap(({ figures }) => figures.perFrame), goal)}`);
    for (const other of onOtherScreens) console.log(tailLine(`the live feed on ${other.title}, work per frame`, other.figures.perFrame, other.goal));
    console.log(`load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
  } finally {
    await browser.close();
    await local.stop();
    await ui.remove();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
