import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Locator, Page } from 'playwright-core';
import { LocalService, localStack, repoRoot, screenshotDir, signIn } from './harness.ts';

// The command palette and the small dialogs beside it in the built UI: Ctrl+K, part of a kit's name and Enter open
// that kit; each dialog passes an accessibility check and gives the focus back when it closes.

async function openBotsPage(page: Page, service: LocalService, username: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
  await page.getByRole('heading', { level: 1, name: 'Bots' }).waitFor();
  await page.locator('.page-status', { hasText: 'bots running.' }).waitFor();
}

/** Serious and critical axe violations inside `scope`. */
async function violationsIn(page: Page, scope: Locator): Promise<string[]> {
  const axeSource = await readFile(path.join(repoRoot, 'node_modules/axe-core/axe.min.js'), 'utf8');
  await page.evaluate(axeSource);
  const handle = await scope.elementHandle();
  return page.evaluate(async (element) => {
    type Result = { violations: { id: string; impact: string | null; nodes: { target: unknown }[] }[] };
    const axe = (window as unknown as { axe: { run(context: Element | null): Promise<Result> } }).axe;
    const result = await axe.run(element);
    return result.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => `${violation.id} (${violation.impact}): ${JSON.stringify(violation.nodes.slice(0, 3).map((node) => node.target))}`);
  }, handle);
}

const palette = (page: Page) => page.getByRole('dialog', { name: 'Command palette' });
const field = (page: Page) => page.getByRole('combobox', { name: 'Go to' });

describe('command palette', { timeout: 180_000 }, () => {
  const stack = localStack({ reset: true });

  it('Ctrl+K, part of a kit\'s name and Enter open that kit in its editor', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    const session = await stack.service.sessionToken('anna');
    const kits = (await (await fetch(`${stack.service.url}/account/kits`, { headers: { authorization: `Bearer ${session}` } })).json()) as { id: string; name: string }[];
    const kit = kits.find((candidate) => candidate.name.length >= 4) ?? kits[0];
    assert.ok(kit, 'the demo account has kits');

    await page.keyboard.press('Control+k');
    await field(page).waitFor();
    assert.equal(await field(page).evaluate((node) => node === document.activeElement), true);
    await field(page).fill(kit.name.slice(1, 4));
    await palette(page).getByRole('option', { name: new RegExp(`/kit ${kit.name}`) }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'palette.png') });
    // The best match is the active option; Enter goes there.
    const active = await field(page).getAttribute('aria-activedescendant');
    assert.match((await page.locator(`[id="${active}"]`).textContent()) ?? '', new RegExp(`/kit ${kit.name}`));
    await page.keyboard.press('Enter');
    await page.waitForURL(/#\/kits$/);
    await page.getByPlaceholder('pvp').waitFor();
    assert.equal(await page.getByPlaceholder('pvp').inputValue(), kit.name);
    assert.equal(await palette(page).count(), 0);
  });

  it('the palette, the shortcuts list and the notification settings pass axe, and Escape gives the focus back', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    const search = page.getByRole('searchbox', { name: 'Search bots' });
    await search.focus();
    await page.keyboard.press('Control+p');
    await field(page).fill('bot');
    await palette(page).getByRole('option').first().waitFor();
    assert.deepEqual(await violationsIn(page, palette(page)), []);
    await page.keyboard.press('Escape');
    assert.equal(await palette(page).count(), 0);
    assert.equal(await search.evaluate((node) => node === document.activeElement), true);

    // "?" in a text field is typed; outside one it opens the shortcuts.
    await page.keyboard.press('Shift+Slash');
    assert.equal(await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).count(), 0);
    await search.blur();
    await page.locator('h1').click();
    await page.keyboard.press('Shift+Slash');
    const shortcuts = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await shortcuts.waitFor();
    assert.deepEqual(await violationsIn(page, shortcuts), []);
    await page.keyboard.press('Escape');

    await page.getByRole('button', { name: 'Notifications' }).click();
    const settings = page.getByRole('dialog', { name: 'Notifications' });
    await settings.waitFor();
    assert.deepEqual(await violationsIn(page, settings), []);
    await page.screenshot({ path: path.join(screenshotDir, 'notification-settings.png') });
    await settings.getByRole('switch', { name: 'Desktop notifications' }).click();
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('quillon.notifications.v1'))) ?? '{}') as { enabled?: boolean };
    assert.equal(stored.enabled, false);
    await page.keyboard.press('Escape');
    assert.equal(await settings.count(), 0);
  });
});
