import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { localStack, openBrowser, screenshotDir, signIn, signInHeading, mainNavigation } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

describe('Delete account', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner deletes the account: signed out with the notice here, and another user of it elsewhere too', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    const other = await openBrowser();
    try {
      await other.page.goto(service.url);
      await signIn(other.page, 'ben', await service.demoToken('ben'));
      await other.page.getByRole('heading', { name: 'Bots' }).waitFor();
      await other.page.goto(`${service.url}/#/delete-account`);
      await other.page.getByText('Only the account owner can do this').waitFor();

      await page.goto(service.url);
      const token = await service.demoToken('anna');
      await signIn(page, 'anna', token);
      // The sign-in screen has a heading of its own: wait for the frame's navigation instead.
      await mainNavigation(page).waitFor();
      await page.goto(`${service.url}/#/delete-account`);
      await page.getByLabel('Your current token').fill(token);
      await page.getByLabel('Type DELETE to confirm').fill('DELETE');
      await page.screenshot({ path: path.join(screenshotDir, 'delete-account.png') });
      assert.deepEqual(await seriousViolations(page), []);
      await page.getByRole('button', { name: 'Delete my account' }).click();
      await page.getByText('Your account has been deleted.').waitFor();
      await signInHeading(page).waitFor();
      await signInHeading(other.page).waitFor({ timeout: 20_000 });
    } finally {
      await other.close();
    }
  });
});
