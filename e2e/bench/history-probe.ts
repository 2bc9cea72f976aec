import type { Page } from 'playwright-core';
import { tailLine, type Goal } from './tails.ts';
import { LocalService, buildUi, freePort, openBrowser, signIn, type Browser } from '../browser/harness.ts';

/** One update of a list: the answer's arrival, the list changed in the page, the frame that drew it. */
export interface UpdateTiming {
  /** From the user's action to the next frame after the list changed (or, when it stayed the same, after the answer). */
  readonly drawnMs: number;
  /** From the answer's arrival to the list changed in the page: reading the answer, React's render and commit. */
  readonly scriptMs: number;
  /** From the answer's arrival to the end of the next frame after it was handled, whether the list changed or not. */
  readonly answerToFrameMs: number;
  /** The list's content changed. */
  readonly changed: boolean;
}

declare global {
  interface Window {
    __answerAt?: number;
    __onAnswer?: () => void;
    __nextUpdate?: (selector: string) => Promise<{ changedAt: number; drawnAt: number }>;
  }
}

/** Notes when the last answer of `pathPart` arrived, and waits for the next change of `selector`'s subtree. */
export async function installProbe(page: Page, pathPart: string): Promise<void> {
  // The loader keeps function names by wrapping named inner functions in `__name(...)`, which exists only here: the
  // page gets one that does nothing. (Given as text, so the loader leaves it alone.)
  await page.evaluate('globalThis.__name ??= (fn) => fn');
  await page.evaluate((part) => {
    const original = window.fetch.bind(window);
    window.fetch = async (...args: Parameters<typeof fetch>) => {
      const response = await original(...args);
      const url = typeof args[0] === 'string' ? args[0] : args[0] instanceof URL ? args[0].href : args[0].url;
      if (url.includes(part)) {
        window.__answerAt = performance.now();
        window.__onAnswer?.();
      }
      return response;
    };
    window.__nextUpdate = (selector) =>
      new Promise((resolve) => {
        const target = document.querySelector(selector);
        if (!target) throw new Error(`no ${selector}`);
        const since = performance.now();
        let done = false;
        const afterNextFrame = (changedAt: number) =>
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve({ changedAt, drawnAt: performance.now() });
            channel.port2.postMessage(null);
          });
        // An answer that changes nothing on the page (the same results again) still counts: it ends with the frame
        // after the page handled it (the answer is read and drawn in tasks before that frame).
        window.__onAnswer = () => {
          window.__onAnswer = undefined;
          setTimeout(() => {
            if (done) return;
            requestAnimationFrame(() =>
              setTimeout(() => {
                if (done) return;
                done = true;
                observer.disconnect();
                afterNextFrame(Number.NaN);
              }, 0),
            );
          }, 0);
        };
        // Only the change after the answer: clearing the list to placeholders comes before it.
        const observer = new MutationObserver(() => {
          if ((window.__answerAt ?? 0) < since || done) return;
          done = true;
          observer.disconnect();
          afterNextFrame(performance.now());
        });
        observer.observe(target, { childList: true, subtree: true, characterData: true });
      });
  }, pathPart);
}

/** Runs `act` and times the update of `selector` that follows it. */
export async function timeUpdate(page: Page, selector: string, act: () => Promise<void>, skipMs = 0): Promise<UpdateTiming> {
  const waiting = page.evaluate((sel) => {
    const startedAt = performance.now();
    return window.__nextUpdate?.(sel).then((times) => ({ ...times, startedAt, answerAt: window.__answerAt ?? 0 }));
  }, selector);
  await act();
  const times = await waiting;
  if (!times) throw new Error('the probe is not installed');
  const changed = Number.isFinite(times.changedAt);
  return {
    drawnMs: times.drawnAt - times.startedAt - skipMs,
    scriptMs: changed ? times.changedAt - times.answerAt : Number.NaN,
    answerToFrameMs: times.drawnAt - times.answerAt,
    changed,
  };
}

/** The timings of updates that changed the page. */
export function changed(timings: readonly UpdateTiming[]): UpdateTiming[] {
  return timings.filter((timing) => timing.changed);
}

export function figures(label: string, values: readonly number[], goal?: number): string {
  return tailLine(label.padEnd(44), values, goal === undefined ? undefined : ({ atMost: goal } satisfies Goal));
}

/**
 * Resolves once the screen's status line shows `statusText` (its first page is drawn) and the page's main thread has
 * gone idle. Until then the page is still loading its modules and drawing: on the same two CPUs, and with its asset
 * requests on the same service thread, as the service timings that follow.
 */
async function screenSettled(page: Page, statusText: string): Promise<void> {
  await page.locator('.page-status', { hasText: statusText }).waitFor();
  await page.evaluate(() => new Promise<void>((resolve) => requestIdleCallback(() => resolve(), { timeout: 2_000 })));
}

/**
 * The built UI and a local service with the demo volumes, signed in as the owner on the given screen, once the screen
 * shows `statusText` and has settled.
 */
export async function openStack(address: string, statusText: string): Promise<{ service: LocalService; browser: Browser; page: Page; session: string; close(): Promise<void> }> {
  const port = await freePort();
  const ui = await buildUi(`http://127.0.0.1:${port}`);
  const service = await LocalService.start(port, ui.dir, ['--demo-history']);
  const browser = await openBrowser();
  const { page } = browser;
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(service.url);
  const token = await service.demoToken('anna');
  await signIn(page, 'anna', token);
  await page.getByRole('heading', { level: 1 }).first().waitFor();
  await page.goto(`${service.url}/#${address}`);
  await screenSettled(page, statusText);
  const session = await service.sessionToken('anna');
  return {
    service,
    browser,
    page,
    session,
    close: async () => {
      await browser.close();
      await service.stop();
      await ui.remove();
    },
  };
}

/** Times GET requests to the service, each `rounds` times after one to warm up. */
export async function serviceTimes(url: string, session: string, path: string, rounds: number): Promise<number[]> {
  const times: number[] = [];
  for (let i = 0; i <= rounds; i += 1) {
    const started = performance.now();
    const answer = await fetch(url + path, { headers: { authorization: `Bearer ${session}` } });
    await answer.text();
    if (answer.status !== 200) throw new Error(`${path}: ${answer.status}`);
    if (i > 0) times.push(performance.now() - started);
  }
  return times;
}
