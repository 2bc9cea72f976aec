// Item search per keystroke over the full catalog, in headless Chromium with the production build: for queries of 1
// to 6 letters, with no category and with a category chip pressed, how long from the key to the results drawn, and
// how long the search alone takes. Runs the item picker on the catalog check page (built beside the app for tests
// only) served by the local service. Prints figures; it is no test and fails only when it cannot measure.
//
//   npm run bench:catalog
//   npm run bench:catalog -- --rounds 5
//   npm run bench:catalog -- --trace        (also: where the main thread's time goes while typing, from a trace)

import { parseArgs } from 'node:util';
import type { CDPSession, Page } from 'playwright-core';
import { pickerResultCap } from '../../ui/shared/catalog/catalog-types.ts';
import { buildCatalogPage } from '../browser/catalog-page/build.ts';
import { LocalService, buildUi, freePort, openBrowser } from '../browser/harness.ts';
import { frameFigures } from './frame-trace.ts';
import { tailLine, type Goal } from './tails.ts';
import { traced } from './page-trace.ts';

const { values: options } = parseArgs({
  options: {
    // Times each word is typed (after one round to warm up).
    rounds: { type: 'string', default: '3' },
    // Times the search alone runs per query.
    repeats: { type: 'string', default: '200' },
    trace: { type: 'boolean', default: false },
  },
});
const rounds = Math.max(1, Number(options.rounds));
const repeats = Math.max(1, Number(options.repeats));
const words = ['helmet', 'saddle', 'kibble', 'arrows', 'ingots', 'spear'];
const chip = 'Armor';
// The search is judged by its worst keystroke (it runs inside the key's handler); drawing by its 95th percentile.
const goals = { search: { atMost: 2, of: 'worst' }, frame: { atMost: 1000 / 60 } } satisfies Record<string, Goal>;

interface KeyTiming {
  /** From the key event to the end of the update it caused (search, render, commit). */
  scriptMs: number;
  /** Style and layout of the new results, forced right after the update (the frame would do them otherwise). */
  layoutMs: number;
  /** From the key event to the end of the next frame, which drew the results (includes waiting for that frame). */
  drawnMs: number;
}

declare global {
  interface Window {
    __nextKey?: Promise<KeyTiming>;
  }
}

/** Installs the per-key probe: the key's time, the update after the input event, and the frame after that. */
async function installProbe(page: Page): Promise<void> {
  await page.evaluate(() => {
    let keyAt = 0;
    window.addEventListener('keydown', (event) => {
      keyAt = event.timeStamp;
    }, { capture: true });
    // On the window and in the bubbling phase, so it runs after the app's own listener on its root.
    window.addEventListener('input', () => {
      const at = keyAt;
      window.__nextKey = new Promise((resolve) => {
        let scriptMs = 0;
        let layoutMs = 0;
        // Queued after the app's own update of this event, so it runs once the results are in the page.
        queueMicrotask(() => {
          const committed = performance.now();
          scriptMs = committed - at;
          document.querySelector('.picker-results')?.getBoundingClientRect();
          layoutMs = performance.now() - committed;
        });
        requestAnimationFrame(() => {
          // A message after the frame's callbacks lands once the frame has been drawn.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve({ scriptMs, layoutMs, drawnMs: performance.now() - at });
          channel.port2.postMessage(null);
        });
      });
    });
  });
}

async function typeWord(page: Page, word: string): Promise<KeyTiming[]> {
  const field = page.getByRole('searchbox', { name: 'Search items' });
  await field.fill('');
  // The cleared field's list is drawn in full (its far cells follow the first screenful) before the word is typed:
  // clearing is setup, not a keystroke measured.
  await page.waitForFunction((cap) => document.querySelectorAll('[data-picker-cell]').length === cap, pickerResultCap);
  await field.focus();
  const timings: KeyTiming[] = [];
  for (const letter of word) {
    await page.keyboard.press(letter);
    timings.push(await page.evaluate(() => window.__nextKey as Promise<KeyTiming>));
  }
  return timings;
}

function line(label: string, values: readonly number[], goal: Goal | null): string {
  return `  ${tailLine(label.padEnd(30), values, goal ?? undefined)}`;
}

/** Types every word once under a Chromium trace and prints the main thread's work by kind, per key. */
async function traceTyping(cdp: CDPSession, page: Page): Promise<void> {
  let keys = 0;
  const { events, from, to } = await traced(cdp, page, async () => {
    for (const word of words) keys += (await typeWord(page, word)).length;
  });
  const figures = frameFigures(events, from, to);
  const kinds = Object.entries(figures.byKind)
    .map(([kind, ms]) => `${kind} ${(ms / keys).toFixed(2)} ms`)
    .join(', ');
  console.log(`\nTraced: ${keys} keys, main thread per key ${(figures.busyMs / keys).toFixed(2)} ms (${kinds})`);
  // The results past the first screenful are drawn in later tasks: the frames show whether any of them overruns.
  console.log(line('main thread per frame', figures.perFrame, goals.frame));
}

async function main(): Promise<void> {
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  console.log(`building the UI and the catalog check page for 127.0.0.1:${port} …`);
  const ui = await buildUi(baseUrl);
  await buildCatalogPage(ui.dir, baseUrl);
  const local = await LocalService.start(port, ui.dir);
  const browser = await openBrowser();
  try {
    const { page } = browser;
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await page.goto(`${local.url}/catalog-check.html`);
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByText(/^Showing 120 of /).waitFor();
    await installProbe(page);

    const byCase = new Map<string, KeyTiming[]>();
    for (const withChip of [false, true]) {
      const chipButton = page.getByRole('group', { name: 'Category' }).getByRole('button', { name: new RegExp(`^${chip}`) });
      if (withChip) await chipButton.click();
      for (let round = 0; round <= rounds; round += 1) {
        for (const word of words) {
          const timings = await typeWord(page, word);
          // Round 0 warms the page up and is not counted.
          if (round === 0) continue;
          timings.forEach((timing, index) => {
            const key = `${withChip ? chip : 'All'} ${index + 1}`;
            byCase.set(key, [...(byCase.get(key) ?? []), timing]);
          });
        }
      }
    }

    if (options.trace) await traceTyping(await browser.context.newCDPSession(page), page);

    const searchOnly = await page.evaluate(
      ({ words: list, chip: category, repeats: times }) => {
        const search = window.__catalogSearch;
        if (!search) throw new Error('the page has no catalog yet');
        const figures: Record<string, number[]> = {};
        for (const withChip of [false, true]) {
          for (const word of list) {
            for (let length = 1; length <= word.length; length += 1) {
              const key = `${withChip ? category : 'All'} ${length}`;
              for (let i = 0; i < times; i += 1) {
                const start = performance.now();
                search.run(word.slice(0, length), withChip ? category : null);
                (figures[key] ??= []).push(performance.now() - start);
              }
            }
          }
        }
        return figures;
      },
      { words, chip, repeats },
    );

    console.log(`\nItem search per keystroke, ${words.length} words typed ${rounds} times each (${words.join(', ')}), Chromium, production build`);
    console.log(`goal: search at most ${goals.search.atMost} ms at worst; the work to draw the results fits one frame (${goals.frame.atMost.toFixed(1)} ms) at p95\n`);
    for (const category of ['All', chip]) {
      console.log(category === 'All' ? 'No category chosen:' : `Chip "${chip}" pressed:`);
      for (let length = 1; length <= 6; length += 1) {
        const key = `${category} ${length}`;
        const timings = byCase.get(key) ?? [];
        if (timings.length === 0) continue;
        console.log(` ${length} letter${length === 1 ? ' ' : 's'}`);
        console.log(line('search alone', searchOnly[key] ?? [], goals.search));
        console.log(line('key to results in page', timings.map((t) => t.scriptMs), null));
        console.log(line('work to draw (page + layout)', timings.map((t) => t.scriptMs + t.layoutMs), goals.frame));
        console.log(line('key to frame drawn', timings.map((t) => t.drawnMs), null));
      }
      console.log('');
    }
    const allSearch = Object.values(searchOnly).flat();
    const all = [...byCase.values()].flat();
    console.log('Overall');
    console.log(line('search alone', allSearch, goals.search));
    console.log(line('work to draw (page + layout)', all.map((t) => t.scriptMs + t.layoutMs), goals.frame));
    console.log(line('key to frame drawn', all.map((t) => t.drawnMs), null));
  } finally {
    await browser.close();
    await local.stop();
    await ui.remove();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
