import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localStack, mainNavigation, repoRoot, screenshotDir, signIn } from './harness.ts';

// The trend charts in the real browser: the Players screen draws a server's last 24 hours from the week the demo
// fills in, with its summary, a readout the arrow keys move, and no serious accessibility faults in the new parts.

/** The serious and critical accessibility violations axe finds inside `selector`. */
async function seriousViolationsIn(page: Page, selector: string): Promise<string[]> {
  await page.evaluate(await readFile(path.join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8'));
  return page.evaluate(async (within) => {
    type Violation = { id: string; impact: string | null; nodes: { target: unknown }[] };
    const axe = (window as unknown as { axe: { run(context: unknown): Promise<{ violations: Violation[] }> } }).axe;
    const result = await axe.run({ include: [[within]] });
    return result.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => `${violation.id} (${violation.impact}): ${JSON.stringify(violation.nodes.slice(0, 3).map((node) => node.target))}`);
  }, selector);
}

async function openAs(page: Page, url: string, username: string, token: string, address: string, size: { width: number; height: number }): Promise<void> {
  await page.setViewportSize(size);
  await page.goto(url);
  await signIn(page, username, token);
  await mainNavigation(page).waitFor();
  await page.goto(`${url}/#${address}`);
}

describe('trend charts', { timeout: 180_000 }, () => {
  const stack = localStack();

  it('the Players screen draws the last 24 hours of a server, summarised and readable by keyboard', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    await openAs(page, service.url, 'anna', await service.demoToken('anna'), '/players', { width: 1440, height: 900 });
    await page.getByLabel('Server in the chart').selectOption({ label: 'The Island PvE' });
    const chart = page.getByRole('img', { name: 'Players online on The Island PvE, last 24 hours' });
    await chart.waitFor();
    // uPlot has drawn: its canvas sits in the plot, sized to it.
    const canvas = chart.locator('canvas').first();
    await canvas.waitFor();
    const box = await canvas.boundingBox();
    assert.ok(box && box.width > 300 && box.height > 100, `canvas ${JSON.stringify(box)}`);
    const summary = page.locator('.players-trend figcaption');
    assert.match((await summary.textContent()) ?? '', /^Players online on The Island PvE, last 24 hours\. Players online: latest \d+(\.\d)? \(.+\), highest/);

    await chart.focus();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.locator('.players-trend .trend-readout', { hasText: /^.+: Players online (\d+(\.\d)?|not recorded)$/ }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'players-trend-1440.png') });
    assert.deepEqual(await seriousViolationsIn(page, '.players-trend'), []);

    // Another span is new data for the same drawn chart, not a chart built again.
    await canvas.evaluate((node) => node.setAttribute('data-first', ''));
    await page.getByRole('radio', { name: '7 days' }).click();
    await page.getByRole('img', { name: 'Players online on The Island PvE, last 7 days' }).waitFor();
    await page.locator('.players-trend figcaption', { hasText: 'last 7 days' }).waitFor();
    assert.equal(await page.locator('.players-trend canvas[data-first]').count(), 1);

    // The window's smallest size: the chart follows its container.
    await page.setViewportSize({ width: 1024, height: 680 });
    await page.waitForFunction(() => {
      const plot = document.querySelector('.players-trend .trend-plot');
      const drawn = plot?.querySelector('canvas');
      return plot && drawn && Math.abs(drawn.getBoundingClientRect().width - plot.getBoundingClientRect().width) < 2;
    });
    await page.screenshot({ path: path.join(screenshotDir, 'players-trend-1024.png') });
  });
});
