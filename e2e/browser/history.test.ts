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
});
