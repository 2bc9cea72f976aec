import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { localStack, mainNavigation, openBrowser, screenshotDir, signIn } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

// The operator's day one with a new PC: approve it, give its new bot to a customer and put it on one of their
// servers, while the customer watches the bot arrive on their own bots page.

describe('operator board and PCs', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('approves a waiting PC and gives its bot to a customer, who sees it arrive live', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    await page.goto(service.url);
    await signIn(page, 'operator', await service.demoToken('operator'));
    await mainNavigation(page).waitFor();

    await page.goto(`${service.url}/#/admin/pcs`);
    await page.locator('.page-status', { hasText: '2 waiting for approval.' }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'operator-pcs.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
    const waiting = page.getByRole('region', { name: 'Waiting for approval' });
    await waiting.locator('.pcs-waiting-line', { hasText: 'PC-HOTEL' }).getByRole('button', { name: 'Approve' }).click();
    await page.locator('.page-status', { hasText: '1 waiting for approval.' }).waitFor();
    await page.getByRole('row', { name: /PC-HOTEL/ }).getByText('Connected').waitFor();

    // The customer's bots page is open in another browser all along.
    const customer = await openBrowser();
    try {
      const anna = customer.page;
      await anna.goto(service.url);
      await signIn(anna, 'anna', await service.demoToken('anna'));
      await mainNavigation(anna).waitFor();
      await anna.goto(`${service.url}/#/bots`);
      await anna.locator('.page-status', { hasText: 'bots running' }).waitFor();

      await page.goto(`${service.url}/#/admin/bots`);
      await page.locator('.page-status', { hasText: 'in the pool.' }).waitFor();
      await page.getByRole('searchbox', { name: 'Search' }).fill('pc-hotel');
      await page.getByRole('row', { name: /bot01/ }).click();
      const panel = page.getByRole('region', { name: /bot01 on PC-HOTEL/ });
      await panel.waitFor();
      const botId = (await panel.locator('.board-fact', { hasText: 'Bot id' }).locator('dd').textContent()) ?? '';
      assert.match(botId, /^[0-9a-f]{14}$/);
      assert.deepEqual(await seriousViolations(page), []);

      await panel.getByLabel('Customer').selectOption({ label: 'Ragnarok Rising' });
      await panel.getByLabel('Server').waitFor();
      await anna.locator(`[data-bot-id="${botId}"]`).waitFor({ timeout: 20_000 });

      await panel.getByLabel('Server').selectOption({ label: 'Lost Island PvP' });
      await page.getByRole('row', { name: /bot01/ }).getByText('Lost Island PvP').waitFor();
      await anna.locator(`[data-bot-id="${botId}"]`, { hasText: 'Lost Island PvP' }).waitFor({ timeout: 20_000 });
      await page.screenshot({ path: path.join(screenshotDir, 'operator-board.png'), fullPage: true });
      await anna.screenshot({ path: path.join(screenshotDir, 'operator-board-customer.png') });
      assert.deepEqual(await seriousViolations(page), []);
    } finally {
      await customer.close();
    }
  });
});
