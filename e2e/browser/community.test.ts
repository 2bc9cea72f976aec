import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { LocalService, localStack, repoRoot, screenshotDir, signIn } from './harness.ts';

// The community screens in Chromium against the local service: what the owner saves is there after a reload, and
// each screen passes an accessibility check.

async function openScreen(page: Page, service: LocalService, username: string, route: string, heading: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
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

describe('community screens in Chromium', { timeout: 300_000 }, () => {
  const stack = localStack({ reset: true });

  it('cross-chat: the owner picks two servers with tags, saves, and finds them after a reload', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/cross-chat', 'Cross-chat');
    await page.getByRole('checkbox', { name: 'All servers, including ones you add later' }).uncheck();
    const shares = page.getByRole('checkbox', { name: / shares chat$/ });
    const count = await shares.count();
    assert.ok(count > 2);
    for (let index = 2; index < count; index += 1) await shares.nth(index).uncheck();
    const tags = page.getByRole('textbox', { name: / tag$/ });
    await tags.nth(0).fill('Rag');
    await tags.nth(1).fill('PvP 2');
    await page.getByRole('checkbox', { name: 'Show the tribe' }).check();
    await page.getByText('[Rag] bob_xbox (Bob) [The Herd]: anyone selling rexes?').waitFor();
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'cross-chat.png'), fullPage: true });
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('button', { name: 'Save changes' }).waitFor({ state: 'detached' });

    await page.reload();
    await page.getByRole('heading', { level: 1, name: 'Cross-chat' }).waitFor();
    await page.getByText('[Rag] bob_xbox (Bob) [The Herd]: anyone selling rexes?').waitFor();
    assert.equal(await page.getByRole('textbox', { name: / tag$/ }).nth(1).inputValue(), 'PvP 2');
    assert.equal(await page.getByRole('checkbox', { name: / shares chat$/ }).nth(2).isChecked(), false);
  });

  it('boosts: the owner adds a weekday happy hour, finds it listed after a reload, and deletes it', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/events/boosts', 'Points boosts');
    await page.getByRole('button', { name: 'New boost' }).first().click();
    const editor = page.getByRole('group', { name: 'New boost' });
    await editor.getByRole('textbox', { name: 'Name' }).fill('Happy hour');
    await editor.getByRole('textbox', { name: 'Multiplier' }).fill('1.5');
    await editor.getByRole('radio', { name: 'Every day' }).click();
    await editor.getByLabel('From').fill('18:00');
    await editor.getByLabel('To', { exact: true }).fill('20:00');
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'boosts-editor.png') });
    await editor.getByRole('button', { name: 'Add boost' }).click();
    await editor.waitFor({ state: 'detached' });

    await page.reload();
    const row = page.getByRole('button', { name: /Happy hour/ });
    await row.waitFor();
    assert.match((await row.textContent()) ?? '', /1\.5x.*Every day, 18:00-20:00/);
    assert.deepEqual(await seriousViolations(page), []);
    await row.click();
    await page.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('button', { name: 'Delete' }).last().click();
    await page.getByText('No boosts yet').waitFor();
  });

  it('moderation: the owner adds a phrase with a comma, saves, and finds it whole after a reload', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/moderation', 'Moderation');
    const blocked = page.getByRole('textbox', { name: 'Blocked words' });
    await blocked.fill('noob\n"well, well"');
    await page.getByText("One per line. Case doesn't matter. 2 listed.").waitFor();
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'moderation.png') });
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('button', { name: 'Save changes' }).waitFor({ state: 'detached' });
    await page.reload();
    await page.getByRole('heading', { level: 1, name: 'Moderation' }).waitFor();
    assert.equal(await page.getByRole('textbox', { name: 'Blocked words' }).inputValue(), 'noob\n"well, well"');
  });
});
