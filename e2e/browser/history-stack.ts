import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, beforeEach } from 'node:test';
import type { Page } from 'playwright-core';
import { buildUi, freePort, LocalService, openBrowser, repoRoot, signIn, type Browser, mainNavigation } from './harness.ts';

/** The built UI against a local service that holds the demo history's volumes, with a fresh browser per test. */
export function historyStack(): { readonly service: LocalService; readonly browser: Browser } {
  let service: LocalService | undefined;
  let ui: Awaited<ReturnType<typeof buildUi>> | undefined;
  let browser: Browser | undefined;
  before(async () => {
    const port = await freePort();
    ui = await buildUi(`http://127.0.0.1:${port}`);
    service = await LocalService.start(port, ui.dir, ['--demo-history']);
  });
  after(async () => {
    await browser?.close();
    await service?.stop();
    await ui?.remove();
  });
  beforeEach(async () => {
    await browser?.close();
    browser = await openBrowser();
  });
  return {
    get service() {
      if (!service) throw new Error('the service starts in before');
      return service;
    },
    get browser() {
      if (!browser) throw new Error('the browser starts in beforeEach');
      return browser;
    },
  };
}

/** Signs a demo user in and opens an address of the app. */
export async function openAs(page: Page, service: LocalService, username: string, address: string): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
  // The sign-in screen has a heading of its own: wait for the frame's navigation instead.
  await mainNavigation(page).waitFor();
  await page.goto(`${service.url}/#${address}`);
}

/** The serious and critical accessibility violations axe finds on the page. */
export async function seriousViolations(page: Page): Promise<string[]> {
  const axeSource = await readFile(path.join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run(): Promise<{ violations: { id: string; impact: string | null; nodes: { target: unknown }[] }[] }> } }).axe;
    const result = await axe.run();
    return result.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => `${violation.id} (${violation.impact}): ${JSON.stringify(violation.nodes.slice(0, 3).map((node) => node.target))}`);
  });
}
