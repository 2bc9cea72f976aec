import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { screenshotDir } from './harness.ts';
import { historyStack, openAs, seriousViolations } from './history-stack.ts';

// The history screens over the demo's volumes: sign-ins and changes, the logs with filters that survive a reload.

describe('history screens', { timeout: 240_000 }, () => {
  const stack = historyStack();

  it('App Permissions shows the sign-ins and changes, and passes axe', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/permissions');
    await page.getByRole('heading', { name: 'Sign-ins' }).waitFor();
    await page.getByText('Discord alert').waitFor();
    await page.getByRole('cell', { name: 'Added <i>fay</i> with 1 permission' }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'permissions-history.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
  });

  it('Logs: kinds filter into the address and survive a reload; passes axe', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/logs');
    await page.locator('.page-status', { hasText: 'logged. Newest first.' }).waitFor();
    await page.getByRole('button', { name: /^Supply drops/ }).click();
    await page.locator('.page-status', { hasText: 'match. Newest first.' }).waitFor();
    assert.match(page.url(), /#\/logs\?types=osd$/);
    await page.reload();
    await page.getByRole('button', { name: /^Supply drops/, pressed: true }).waitFor();
    await page.getByRole('cell', { name: /supply drop at/ }).first().waitFor();
    await page.getByRole('button', { name: /Older/ }).click();
    await page.getByText('Page 2').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'logs.png') });
    assert.deepEqual(await seriousViolations(page), []);
  });

  it('opens a player, follows the link into the logs filtered to them, and gives 100 points from the wallet', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/players');
    await page.locator('.page-status', { hasText: 'seen on your servers.' }).waitFor();
    await page.getByLabel('Search players').fill('<img');
    await page.locator('.page-status', { hasText: '1 match' }).waitFor();
    await page.getByRole('row', { name: /<img src=x onerror=alert\(1\)>/ }).click();
    const panel = page.getByRole('region', { name: '<img src=x onerror=alert(1)>' });
    await panel.getByText('Recent commands').waitFor();
    await panel.getByRole('radiogroup', { name: 'Change' }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'players.png') });
    assert.deepEqual(await seriousViolations(page), []);

    await panel.getByLabel('Gems amount').fill('100');
    await panel.getByLabel('Why').fill('Browser test prize');
    await panel.getByRole('button', { name: 'Give' }).click();
    await panel.locator('.ledger-row', { hasText: 'Changed in the app: Browser test prize by anna' }).waitFor();
    assert.equal(await panel.getByLabel('Gems amount').inputValue(), '');

    await panel.getByRole('link', { name: 'Everything about this player in Logs' }).click();
    await page.getByRole('heading', { level: 1, name: 'Logs' }).waitFor();
    assert.match(page.url(), /#\/logs\?player=x%3A\d+&name=%3Cimg/);
    await page.getByRole('button', { name: 'Clear Player: <img src=x onerror=alert(1)>' }).waitFor();
    await page.getByRole('cell', { name: /<img src=x onerror=alert\(1\)> \+100 \(admin\)/ }).waitFor();
    assert.equal(await page.locator('img').count(), 0);
  });

  it('Leaderboards over the demo ledger pass axe', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/leaderboards');
    await page.getByRole('heading', { name: 'Past seasons' }).waitFor();
    await page.getByText(/^Page 1 of \d+/).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'leaderboards.png') });
    assert.deepEqual(await seriousViolations(page), []);
  });
});
