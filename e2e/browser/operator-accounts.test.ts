import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localStack, mainNavigation, openBrowser, screenshotDir, signIn, signInHeading } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

// Operator accounts end to end: an operator makes an account, its owner signs in elsewhere with the token shown once,
// and turning the account off or ending its plan signs the owner out with the matching notice. The sign-ins screen
// then shows what happened for that account.

/** Yesterday as a date field holds it, in this computer's time zone (the browser's too). */
function yesterday(): string {
  const date = new Date(Date.now() - 24 * 3_600_000);
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function expectNotice(page: Page, notice: string): Promise<void> {
  await signInHeading(page).waitFor({ timeout: 20_000 });
  assert.equal(await page.getByRole('status').textContent(), notice);
}

describe('operator accounts', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('a new account’s owner signs in, is signed out by turning it off and by ending the plan; the sign-ins show it', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    await page.goto(service.url);
    await signIn(page, 'operator', await service.demoToken('operator'));
    await mainNavigation(page).waitFor();
    await page.goto(`${service.url}/#/admin/accounts`);
    await page.getByText('3 customers, 1 active.').waitFor();
    assert.deepEqual(await seriousViolations(page), []);

    await page.getByRole('button', { name: 'New account' }).click();
    await page.getByRole('textbox', { name: 'Customer name' }).fill('Dino Den');
    await page.getByRole('textbox', { name: "Owner's username" }).fill('Den.Owner');
    await page.getByRole('button', { name: 'Make account' }).click();
    const token = (await page.locator('.token-reveal-token').textContent()) ?? '';
    assert.match(token, /^fwu_/);
    await page.screenshot({ path: path.join(screenshotDir, 'operator-account-made.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
    await page.getByRole('button', { name: 'Done' }).click();
    const panel = page.getByRole('region', { name: 'Dino Den' });
    await panel.waitFor();
    assert.equal(await page.locator('.token-reveal-token').count(), 0, 'the token is gone once Done is pressed');
    await page.getByText('4 customers, 2 active.').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'operator-account.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);

    const other = await openBrowser();
    try {
      const owner = other.page;
      const signInOwner = async () => {
        await owner.goto(service.url);
        await signIn(owner, 'den.owner', token);
        await mainNavigation(owner).waitFor();
      };
      await signInOwner();

      await panel.getByRole('button', { name: 'Turn off…' }).click();
      await panel.getByRole('group', { name: 'Turn off' }).getByRole('button', { name: 'Turn off' }).click();
      await panel.getByText('This account is off. Nobody on it can sign in.').waitFor();
      await expectNotice(owner, 'This account has been turned off.');

      await panel.getByRole('button', { name: 'Turn on' }).click();
      await panel.getByText('Turning it off signs everyone on it out.').waitFor();
      await signInOwner();

      await panel.getByLabel('Ends on').fill(yesterday());
      await panel.getByRole('button', { name: 'Set' }).click();
      await panel.getByText(/^Ended /).waitFor();
      await expectNotice(owner, "This account's plan has ended.");
      // A sign-in on the ended plan is refused and logged.
      await signIn(owner, 'den.owner', token);
      await owner.getByText("This account's plan has ended.").first().waitFor();
    } finally {
      await other.close();
    }

    await page.goto(`${service.url}/#/admin/sign-ins`);
    await page.getByRole('heading', { name: 'Sign-ins' }).waitFor();
    await page.getByLabel('Account').selectOption({ label: 'Dino Den' });
    await page.getByText('3 in the last 30 days, 1 refused.').waitFor();
    await page.getByRole('checkbox', { name: 'Refused only' }).check();
    await page.getByText('1 in the last 30 days, 1 refused.').waitFor();
    const signInTable = page.locator('table').first();
    assert.match((await signInTable.locator('tbody tr').first().textContent()) ?? '', /Dino Den.*den\.owner.*Plan ended/);
    await page.getByRole('cell', { name: 'Made the account' }).waitFor();
    const changeRows = await page.locator('table').nth(1).locator('tbody tr').allTextContents();
    // Made, turned off, turned on, plan end.
    assert.equal(changeRows.length, 4);
    assert.ok(changeRows.every((row) => row.includes('Dino Den') && row.includes('operator')));
    assert.match(changeRows.at(-1) ?? '', /Made the account/);
    await page.screenshot({ path: path.join(screenshotDir, 'operator-sign-ins.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
  });
});
