import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { LocalService, localStack, repoRoot, screenshotDir, signIn } from './harness.ts';

// Loot pools, scavenger hunts and giveaways in Chromium against the local service: the owner builds a pool from
// the catalog, a hunt that gives from it, runs it once and sees the run arrive through the events feed; each event
// screen passes an accessibility check.

async function openScreen(page: Page, service: LocalService, route: string, heading: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, 'anna', await service.demoToken('anna'));
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  await page.goto(`${service.url}/#${route}`);
  await page.getByRole('heading', { level: 1, name: heading }).waitFor();
}

async function seriousViolations(page: Page): Promise<string[]> {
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

async function pickItem(page: Page, query: string, name: RegExp): Promise<void> {
  await page.getByRole('searchbox', { name: 'Search items' }).waitFor();
  await page.keyboard.type(query);
  await page.getByRole('button', { name }).first().click();
}

describe('event screens in Chromium', { timeout: 300_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner makes a pool of two items and a hunt that gives from it, runs it, and sees the run arrive', async () => {
    const { page } = stack.browser;
    await page.setViewportSize({ width: 1400, height: 1000 });
    await openScreen(page, stack.service, '/events/loot', 'Loot pools');
    await page.getByRole('group', { name: 'Loot pools' }).getByText('Flak set').waitFor();
    await page.getByRole('button', { name: 'New pool' }).first().click();
    await page.getByPlaceholder('Starter loot').fill('Raid loot');
    await page.getByRole('button', { name: 'Add item' }).click();
    await pickItem(page, 'metal ingot', /Metal Ingot/);
    await page.getByRole('button', { name: 'Add item' }).click();
    await pickItem(page, 'polymer', /^Polymer/);
    await page.getByLabel('Weight').nth(1).fill('3');
    await page.getByText('75% each pick').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'loot-pool-made.png') });
    assert.deepEqual(await seriousViolations(page), []);
    await page.getByRole('button', { name: 'Create pool' }).click();
    await page.getByRole('group', { name: 'Loot pools' }).getByRole('button', { name: /Raid loot/ }).waitFor();

    await page.goto(`${stack.service.url}/#/events/hunts`);
    await page.getByRole('heading', { level: 1, name: 'Scavenger hunt' }).waitFor();
    await page.getByRole('button', { name: 'New hunt' }).first().click();
    await page.getByPlaceholder('Weekend box hunt').fill('Raid hunt');
    await page.getByLabel('Server').selectOption({ label: 'The Island PvE' });
    await page.getByLabel('Loot pool').selectOption({ label: 'Raid loot (2 entries)' });
    await page.getByRole('button', { name: 'Add area' }).click();
    await page.getByLabel('Area name').fill('Redwoods');
    await page.getByRole('button', { name: 'Create hunt' }).click();
    await page.getByRole('group', { name: 'Hunts' }).getByRole('button', { name: /Raid hunt/ }).waitFor();
    await page.getByText("It hasn't run yet.").waitFor();
    await page.getByRole('button', { name: 'Run now' }).click();
    await page.getByText('Sent to the bot. It takes a minute or two; the result shows below.').waitFor();
    const runs = page.getByRole('region', { name: 'Recent runs' });
    await runs.getByText('Running').waitFor();
    await runs.getByText(/Metal Ingot/).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'hunt-run.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
  });

  it('the giveaway and drop party screens pass the accessibility check', async () => {
    const { page } = stack.browser;
    await page.setViewportSize({ width: 1400, height: 1000 });
    await openScreen(page, stack.service, '/events/giveaways', 'Giveaway');
    await page.getByRole('group', { name: 'Giveaways' }).getByText('Daily flak draw').click();
    await page.getByRole('region', { name: 'Recent runs' }).getByText('Ragnar', { exact: false }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'giveaway-open.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
    await page.goto(`${stack.service.url}/#/events/drop-party`);
    await page.getByRole('heading', { level: 1, name: 'Drop party' }).waitFor();
    await page.getByText('Supply crates, dropped where you choose').waitFor();
    // The frame's loading line of the screen chunk fades out on its own; the check is about the screen.
    await page.locator('.screen-loading').waitFor({ state: 'detached' });
    assert.deepEqual(await seriousViolations(page), []);
  });
});
