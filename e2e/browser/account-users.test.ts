import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { localStack, openBrowser, screenshotDir, signIn, signInHeading, mainNavigation } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

// App Permissions end to end: a user added by the owner signs in elsewhere with the token shown once, works only on
// the server it was given, and is signed out the moment the owner gives it a new token.

describe('App Permissions users', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner adds a user limited to one server; a new token ends that user’s session', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    await page.goto(service.url);
    await signIn(page, 'anna', await service.demoToken('anna'));
    // The sign-in screen has a heading of its own: wait for the frame's navigation instead.
    await mainNavigation(page).waitFor();
    await page.goto(`${service.url}/#/permissions`);
    await page.getByText('3 of 5 users on your plan.').waitFor();

    await page.getByRole('button', { name: 'New user' }).click();
    await page.getByRole('textbox', { name: 'Username' }).fill('zoe');
    await page.getByRole('checkbox', { name: /^Bots/ }).check();
    await page.getByRole('checkbox', { name: /All servers/ }).uncheck();
    await page.getByRole('checkbox', { name: /The Island PvE/ }).check();
    await page.screenshot({ path: path.join(screenshotDir, 'permissions-new-user.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
    await page.getByRole('button', { name: 'Add user' }).click();
    const token = (await page.locator('.token-reveal-token').textContent()) ?? '';
    assert.match(token, /^fwu_/);
    assert.deepEqual(await seriousViolations(page), []);
    await page.getByRole('button', { name: 'Done' }).click();
    await page.getByRole('heading', { name: 'zoe' }).waitFor();
    await page.getByText('4 of 5 users on your plan.').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'permissions-user.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);

    // Zoe on another computer: controls on her server's bots only.
    const other = await openBrowser();
    try {
      const zoe = other.page;
      await zoe.goto(service.url);
      await signIn(zoe, 'zoe', token);
      await zoe.getByRole('heading', { name: 'Bots' }).waitFor();
      await zoe.getByRole('row').filter({ hasText: 'Ragnarok Cluster' }).first().click();
      await zoe.getByText("This bot is on a server you can't manage.").waitFor();
      await zoe.getByRole('row').filter({ hasText: 'The Island PvE' }).first().click();
      await zoe.getByText("This bot is on a server you can't manage.").waitFor({ state: 'detached' });

      await page.getByRole('button', { name: 'New token' }).click();
      await page.getByText('New token for zoe').waitFor();
      // Her next request or her live feed tells her app that the session has ended.
      await signInHeading(zoe).waitFor({ timeout: 20_000 });
    } finally {
      await other.close();
    }
  });
});
