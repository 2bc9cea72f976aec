import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { demoNitradoTokens } from '../../dev-service/src/nitrado/nitrado-stand-in.ts';
import { DEFAULT_SEED } from '../../dev-service/src/service.ts';
import { localStack, screenshotDir, signIn, mainNavigation } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

describe('Nitrado screen', { timeout: 240_000 }, () => {
  const stack = localStack({ reset: true });

  it('the owner links a demo token: its servers show in the table, only its last 4 characters in the list', async () => {
    const { page } = stack.browser;
    const { service } = stack;
    const side = demoNitradoTokens(DEFAULT_SEED).find((entry) => entry.label === 'side');
    assert.ok(side);
    await page.goto(service.url);
    await signIn(page, 'anna', await service.demoToken('anna'));
    // The sign-in screen has a heading of its own: wait for the frame's navigation instead.
    await mainNavigation(page).waitFor();
    await page.goto(`${service.url}/#/nitrado`);
    await page.getByText('Nothing linked yet.').waitFor();
    await page.getByRole('cell', { name: /The Island PvE/ }).waitFor();
    assert.deepEqual(await seriousViolations(page), []);

    await page.getByLabel('Name').fill('Side account');
    await page.getByLabel('Long-life token').fill(side.token);
    await page.getByRole('button', { name: 'Link and read servers' }).click();
    await page.getByRole('status').filter({ hasText: 'Linked. 3 game servers added.' }).waitFor();
    await page.getByRole('cell', { name: /Club Ark Arena/ }).waitFor();
    await page.getByText(side.token.slice(-4), { exact: true }).waitFor();
    assert.equal(await page.getByText(side.token).count(), 0);
    await page.getByRole('button', { name: 'Refresh servers' }).click();
    await page.getByRole('status').filter({ hasText: 'Refreshed: 0 new, 0 updated.' }).waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'nitrado.png') });
    assert.deepEqual(await seriousViolations(page), []);
  });
});
