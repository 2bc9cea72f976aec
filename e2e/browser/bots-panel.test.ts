import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Locator, Page } from 'playwright-core';
import { LocalService, localStack, repoRoot, screenshotDir, signIn } from './harness.ts';

// The bots page's side panel in the window's smallest size: it opens in view, takes the keyboard when opened from
// it, and Escape does one thing at a time; the page passes an accessibility check.

const smallest = { width: 1024, height: 680 };

async function openBotsPage(page: Page, service: LocalService, username: string): Promise<void> {
  await page.setViewportSize(smallest);
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
  await page.getByRole('heading', { level: 1, name: 'Bots' }).waitFor();
  await page.locator('.page-status', { hasText: 'bots running.' }).waitFor();
}

const rows = (page: Page) => page.locator('[data-bot-id]');
const sidePanel = (page: Page) => page.getByRole('region', { name: /^Bot / });

/** Whether the element lies wholly inside the window. */
async function inView(element: Locator): Promise<boolean> {
  return element.evaluate((node) => {
    const box = node.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight && box.height > 0;
  });
}

const hasFocus = (element: Locator) => element.evaluate((node) => node === document.activeElement);
const holdsFocus = (element: Locator) => element.evaluate((node) => node.contains(document.activeElement));

describe('bots side panel at 1024 x 680', { timeout: 180_000 }, () => {
  const stack = localStack({ reset: true });

  it('opens in view from the last row, takes the keyboard, and gives it back to the row on Escape', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    const last = rows(page).last();
    await last.focus();
    await page.keyboard.press('Enter');
    const panel = sidePanel(page);
    await panel.waitFor();
    assert.ok(await hasFocus(panel), 'the panel has the keyboard');
    // Below the list at this width, and scrolled to: its header with the close button is in view.
    const header = panel.locator('.side-panel-header');
    await page.waitForFunction(() => {
      const box = document.querySelector('.side-panel-header')?.getBoundingClientRect();
      return box !== undefined && box.top >= 0 && box.bottom <= window.innerHeight;
    });
    assert.ok(await inView(header));
    await page.keyboard.press('Tab');
    assert.ok(await holdsFocus(panel), 'Tab goes on inside the panel, not through the remaining rows');
    await page.screenshot({ path: path.join(screenshotDir, 'bots-panel-1024.png') });

    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    assert.ok(await hasFocus(last), 'the row has the keyboard again');
  });

  it('Escape in the search first empties it, and only the next one closes the panel; a filter that hides the bot closes it', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    const first = rows(page).first();
    const shortId = ((await first.locator('.mono').textContent()) ?? '').trim();
    await first.click();
    const panel = sidePanel(page);
    await panel.waitFor();

    const search = page.getByRole('searchbox', { name: 'Search bots' });
    await search.fill(shortId);
    await search.press('Escape');
    assert.equal(await search.inputValue(), '');
    assert.equal(await panel.count(), 1, 'the panel stays after the Escape that emptied the search');
    await search.press('Escape');
    await panel.waitFor({ state: 'detached' });

    await first.click();
    await panel.waitFor();
    const group = (await panel.locator('.badge').first().textContent()) ?? '';
    // A chip of another group than the bot's own hides it.
    const otherChip = group.includes('Running') ? /^Idle/ : /^Running/;
    await page.getByRole('group', { name: 'Show' }).getByRole('button', { name: otherChip }).click();
    await panel.waitFor({ state: 'detached' });
  });

  it('beside the list at 1280 x 800, the panel of a bottom row stays in view with its header', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    await page.setViewportSize({ width: 1280, height: 800 });
    const last = rows(page).last();
    await last.scrollIntoViewIfNeeded();
    await last.click();
    const header = sidePanel(page).locator('.side-panel-header');
    await header.waitFor();
    assert.ok(await inView(header));
    await page.screenshot({ path: path.join(screenshotDir, 'bots-panel-1280.png') });
  });

  it('the page and its open panel have no serious or critical accessibility violation', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    await rows(page).first().click();
    await sidePanel(page).waitFor();
    const axeSource = await readFile(path.join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');
    await page.evaluate(axeSource);
    const violations = await page.evaluate(async () => {
      const axe = (window as unknown as { axe: { run(): Promise<{ violations: { id: string; impact: string | null; nodes: { target: unknown }[] }[] }> } }).axe;
      const result = await axe.run();
      return result.violations
        .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
        .map((violation) => `${violation.id} (${violation.impact}): ${JSON.stringify(violation.nodes.slice(0, 3).map((node) => node.target))}`);
    });
    assert.deepEqual(violations, []);
  });
});
