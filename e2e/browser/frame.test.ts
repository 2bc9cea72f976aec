import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import {
  botsEntry,
  LocalService,
  localStack,
  mainNavigation,
  navigationGroups,
  screenshotDir,
  signIn,
} from './harness.ts';

// Each kind of user signs in and gets the frame with their own navigation; every entry leads to its screen.

const accountGroups = ['Fleet', 'Chat commands', 'Economy', 'Events', 'Discord'];

async function signInAs(page: Page, service: LocalService, username: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
  await page.locator('.frame-username', { hasText: username }).waitFor();
  await page.getByText('Live', { exact: true }).waitFor();
}

async function entryLabels(page: Page): Promise<string[]> {
  return mainNavigation(page).locator('.nav-link-label').allTextContents();
}

async function goTo(page: Page, address: string): Promise<void> {
  await page.evaluate((hash) => {
    window.location.hash = hash;
  }, address);
}

async function waitForHash(page: Page, hash: string): Promise<void> {
  await page.waitForFunction((expected) => window.location.hash === expected, hash);
}

describe('application frame', { timeout: 180_000 }, () => {
  const stack = localStack();

  it('the owner sees every group, and every entry leads to its screen', async () => {
    const { page } = stack.browser;
    await signInAs(page, stack.service, 'anna');
    assert.equal(new URL(page.url()).hash, '#/bots');
    assert.deepEqual(await navigationGroups(page), [...accountGroups, 'Permissions', 'Data']);
    assert.ok((await entryLabels(page)).includes('API'));
    assert.ok((await entryLabels(page)).includes('Delete account'));
    assert.equal(await page.locator('.frame-account').textContent(), 'Ragnarok Rising');
    assert.match((await botsEntry(page).getAttribute('aria-current')) ?? '', /page/);
    await botsEntry(page).locator('.nav-alert').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'frame-owner.png') });

    const links = mainNavigation(page).getByRole('link');
    for (let i = 0; i < (await links.count()); i++) {
      const link = links.nth(i);
      const href = (await link.getAttribute('href')) ?? '';
      await link.click();
      await waitForHash(page, href);
      assert.equal(await link.getAttribute('aria-current'), 'page', `${href} is marked current`);
      await page.getByRole('heading', { level: 1 }).waitFor();
    }
    assert.equal(await page.getByRole('heading', { name: 'Sign in' }).count(), 0);
  });

  it('a user limited to some servers sees no Permissions or Data, and cannot reach the operator console', async () => {
    const { page } = stack.browser;
    await signInAs(page, stack.service, 'ben');
    assert.deepEqual(await navigationGroups(page), accountGroups);
    assert.equal(await page.locator('.frame-account').textContent(), 'Ragnarok Rising');
    await goTo(page, '#/admin/bots');
    await waitForHash(page, '#/bots');
    await goTo(page, '#/permissions');
    await page.getByRole('heading', { level: 1, name: 'App Permissions' }).waitFor();
    await goTo(page, '#/no-such-screen');
    await waitForHash(page, '#/bots');
  });

  it('an operator gets only the platform, and account addresses lead to the bot board', async () => {
    const { page } = stack.browser;
    await signInAs(page, stack.service, 'operator');
    await waitForHash(page, '#/admin/bots');
    assert.deepEqual(await navigationGroups(page), ['Platform']);
    assert.deepEqual(await entryLabels(page), ['Bots', 'Accounts', 'PCs', 'Sign-ins']);
    assert.equal(await page.locator('.frame-product-admin').textContent(), 'Admin');
    assert.equal(await page.locator('.frame-account').textContent(), 'Platform admin');
    await page.screenshot({ path: path.join(screenshotDir, 'frame-operator.png') });
    await goTo(page, '#/bots');
    await waitForHash(page, '#/admin/bots');

    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.getByRole('heading', { name: 'Sign in' }).waitFor();
  });
});
