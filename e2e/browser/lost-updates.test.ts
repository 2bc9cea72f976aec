import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { localStack, openBrowser, signIn, type Browser, type LocalService } from './harness.ts';

// Two people editing the same kit from the same loaded copy: the second save must not undo the first one unseen.

async function openKit(page: Page, service: LocalService, name: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, 'anna', await service.demoToken('anna'));
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  await page.goto(`${service.url}/#/kits`);
  await page.getByRole('list', { name: 'Kits' }).getByRole('button', { name: new RegExp(`^/kit ${name}\\b`) }).click();
}

const cost = (page: Page) => page.getByLabel('Cost in Gems');

describe('saving a record someone else saved meanwhile', { timeout: 180_000 }, () => {
  const stack = localStack({ reset: true });
  let second: Browser | undefined;
  after(async () => second?.close());

  it('the second session gets "changed elsewhere", keeps its edits, and can load the newer version', async () => {
    const first = stack.browser.page;
    second = await openBrowser();
    const other = second.page;
    await openKit(first, stack.service, 'starter');
    await openKit(other, stack.service, 'starter');

    await cost(first).fill('100');
    await first.getByRole('button', { name: 'Save changes' }).click();
    await first.getByRole('button', { name: 'Save changes' }).and(first.locator(':disabled')).waitFor();

    await cost(other).fill('250');
    await other.getByRole('button', { name: 'Save changes' }).click();
    await other.getByText('Someone else saved this meanwhile.').waitFor();
    assert.equal(await cost(other).inputValue(), '250');
    assert.equal(await other.getByRole('alert').filter({ hasText: /changed this since you opened it/ }).count(), 1);

    await other.getByRole('button', { name: 'Show theirs' }).click();
    assert.equal(await cost(other).inputValue(), '100');
    assert.equal(await other.getByText('Someone else saved this meanwhile.').count(), 0);
  });
});
