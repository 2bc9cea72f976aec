import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { LocalService, localStack, repoRoot, screenshotDir, signIn } from './harness.ts';

// Points and playtime, kits, and commands with teleports in Chromium against the local service: a kit built from
// the catalog survives a reload of the program, a limited user is never offered all servers, a refused save keeps
// what was typed, and each screen passes an accessibility check.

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

const kitRow = (page: Page, name: string) => page.getByRole('list', { name: 'Kits' }).getByRole('button', { name: new RegExp(`^/kit ${name}\\b`) });
const nameField = (page: Page) => page.getByPlaceholder('pvp', { exact: true });

describe('rewards screens in Chromium', { timeout: 300_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner builds a kit with a Flak Helmet and a Rex from the catalog, and finds it unchanged after a reload', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/kits', 'Kits');
    await kitRow(page, 'starter').waitFor();
    await page.getByRole('button', { name: 'New kit' }).first().click();
    await nameField(page).fill('Raid Kit');
    assert.equal(await nameField(page).inputValue(), 'raidkit');

    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('searchbox', { name: 'Search items' }).waitFor();
    await page.keyboard.type('flak');
    await page.getByRole('button', { name: /Flak Helmet/ }).click();
    await page.getByLabel('Flak Helmet quantity').fill('2');
    await page.getByLabel('Flak Helmet quality').fill('120.5');

    await page.getByRole('button', { name: 'Add dino' }).click();
    await page.getByRole('searchbox', { name: 'Search dinos' }).waitFor();
    await page.keyboard.type('rex');
    await page.getByRole('button', { name: /^Rex/ }).first().click();
    await page.getByRole('button', { name: 'Show stats and colours' }).click();
    await page.getByLabel('Health wild points').fill('40');
    await page.getByLabel('Cost in Gems').fill('750');
    await page.getByLabel('Per player limit').fill('2');

    await page.getByRole('button', { name: 'Create kit' }).click();
    await kitRow(page, 'raidkit').waitFor();
    await page.getByRole('button', { name: 'Save changes' }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'kits-created.png') });

    await page.reload();
    await kitRow(page, 'raidkit').click();
    assert.equal(await nameField(page).inputValue(), 'raidkit');
    assert.equal(await page.getByLabel('Flak Helmet quantity').inputValue(), '2');
    assert.equal(await page.getByLabel('Flak Helmet quality').inputValue(), '120.5');
    await page.getByText('Level 41').waitFor();
    assert.equal(await page.getByLabel('Cost in Gems').inputValue(), '750');
    assert.equal(await page.getByLabel('Per player limit').inputValue(), '2');
    assert.equal(await page.getByLabel('Per player period').inputValue(), 'day');
    assert.equal(await page.getByRole('button', { name: 'Save changes' }).isDisabled(), true);
    assert.deepEqual(await seriousViolations(page), []);
  });

  it('a save the service refuses keeps every typed value and shows its text', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/kits', 'Kits');
    await kitRow(page, 'starter').click();
    await nameField(page).fill('pvp');
    await page.getByLabel('Cooldown in hours').fill('1.5');
    await page.getByRole('textbox', { name: 'Description' }).fill('Taken name');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByText("There's already a kit called /kit pvp.").waitFor();
    assert.equal(await nameField(page).inputValue(), 'pvp');
    assert.equal(await page.getByLabel('Cooldown in hours').inputValue(), '1.5');
    assert.equal(await page.getByRole('textbox', { name: 'Description' }).inputValue(), 'Taken name');
    assert.equal(await page.getByRole('button', { name: 'Discard changes' }).isVisible(), true);
  });

  it('a user limited to some servers is never offered all servers, and the service keeps it to its own', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'ben', '/kits', 'Kits');
    await page.getByRole('button', { name: 'New kit' }).first().click();
    const chips = page.getByRole('group', { name: 'Servers' });
    await chips.waitFor();
    assert.equal(await chips.getByRole('button', { name: 'All servers' }).count(), 0);
    assert.deepEqual(await chips.getByRole('button').allTextContents(), ['The Island PvE', 'Scorched Earth PvP']);
    await nameField(page).fill('bens');
    await page.getByRole('button', { name: 'Create kit' }).click();
    await kitRow(page, 'bens').waitFor();

    const token = await stack.service.sessionToken('ben');
    const answer = await fetch(`${stack.service.url}/account/kits`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ name: 'everywhere', enabled: true, serverIds: null, dinoDelivery: 'unclaim', items: [], dinos: [], rules: {} }),
    });
    assert.equal(answer.status, 403);
  });

  it('the owner sets up the economy and a teleport place; both pass the accessibility check', async () => {
    const { page } = stack.browser;
    await openScreen(page, stack.service, 'anna', '/economy', 'Points and playtime');
    await page.getByLabel('Currency name').fill('Shards');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByText(/Shards held/).waitFor();
    assert.deepEqual(await seriousViolations(page), []);

    await page.goto(`${stack.service.url}/#/commands`);
    await page.getByRole('heading', { level: 1, name: 'Commands' }).waitFor();
    await page.getByRole('button', { name: 'Add place' }).click();
    const editor = page.getByRole('group', { name: 'New place' });
    await editor.getByLabel('Name').fill('Red Obelisk');
    await editor.getByLabel('Paste the position from ccc').fill('1200.5 -3400 99999999');
    assert.equal(await editor.getByLabel('Z', { exact: true }).inputValue(), '10000000');
    assert.equal(await editor.getByText('Cost (Shards)').count(), 1);
    await editor.getByRole('button', { name: 'Add place' }).click();
    await page.getByRole('row', { name: /\/tp redobelisk/ }).waitFor();
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'commands-place-added.png') });
  });
});
