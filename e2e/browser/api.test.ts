import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { localStack, screenshotDir, signIn, mainNavigation } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

describe('API screen', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner makes a key shown once; a webhook to a local address is refused with the service text', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    await page.goto(service.url);
    await signIn(page, 'anna', await service.demoToken('anna'));
    // The sign-in screen has a heading of its own: wait for the frame's navigation instead.
    await mainNavigation(page).waitFor();
    await page.goto(`${service.url}/#/api`);
    await page.getByText('No keys yet').waitFor();
    assert.deepEqual(await seriousViolations(page), []);

    await page.getByRole('button', { name: 'New key' }).first().click();
    await page.getByRole('textbox', { name: 'Name' }).fill('Discord bot');
    await page.getByRole('checkbox', { name: /Read players and servers/ }).check();
    await page.getByRole('button', { name: 'Make key' }).click();
    const token = (await page.locator('.token-reveal-token').textContent()) ?? '';
    assert.match(token, /^fak_/);
    assert.deepEqual(await seriousViolations(page), []);
    await page.getByRole('button', { name: 'Done' }).click();
    await page.getByRole('heading', { name: 'Discord bot' }).waitFor();
    const answer = await fetch(`${service.url}/v1/servers`, { headers: { authorization: `Bearer ${token}` } });
    assert.equal(answer.status, 200);

    await page.getByRole('button', { name: 'Add webhook' }).click();
    await page.getByRole('textbox', { name: 'Address' }).fill('https://localhost/ark-events');
    await page.getByRole('checkbox', { name: 'Player joined' }).check();
    await page.getByRole('button', { name: 'Add webhook' }).click();
    await page.getByRole('alert').filter({ hasText: "That address points to a private or local network, which webhooks can't reach." }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'api.png'), fullPage: true });
    assert.deepEqual(await seriousViolations(page), []);
  });
});
