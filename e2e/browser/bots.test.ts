import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { LocalService, localStack, screenshotDir, signIn } from './harness.ts';

// The bots page against the local service: a restart moves through its states on the live feed and lands in the
// bot's recent activity; a user who may only look gets no controls.

/** The demo fleet's running bot on "The Island PvE". */
const islandBot = { id: 'b7f3c1d94e2a6f', short: '4e2a6f' };

async function openBotsPage(page: Page, service: LocalService, username: string): Promise<void> {
  await page.goto(service.url);
  await signIn(page, username, await service.demoToken(username));
  await page.getByText('Live', { exact: true }).waitFor();
  await page.getByRole('heading', { level: 1, name: 'Bots' }).waitFor();
  await page.locator('.page-status', { hasText: 'bots running.' }).waitFor();
}

const botRow = (page: Page, id: string) => page.locator(`[data-bot-id="${id}"]`);
const sidePanel = (page: Page, short: string) => page.getByRole('region', { name: `Bot ${short}` });

async function waitForState(page: Page, id: string, label: string): Promise<void> {
  await botRow(page, id).locator('.badge', { hasText: label }).waitFor({ timeout: 10_000 });
}

describe('bots page', { timeout: 180_000 }, () => {
  const stack = localStack({ reset: true });

  it('a restart shows each state as the live feed reports it, then "Was restarted by anna" under Recent', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'anna');
    // The PC plays the restart one step per call, so the test sees every state.
    await stack.service.control('POST', '/orders', { paused: true });

    await botRow(page, islandBot.id).click();
    const panel = sidePanel(page, islandBot.short);
    const restartedByAnna = panel.getByRole('region', { name: 'Recent' }).getByText('Was restarted by anna');
    // The demo bot was restarted once before, hours ago.
    await restartedByAnna.waitFor();
    assert.equal(await restartedByAnna.count(), 1);
    await panel.getByRole('button', { name: 'Restart' }).click();
    await waitForState(page, islandBot.id, 'Stopping');
    await panel.locator('.badge', { hasText: 'Stopping' }).waitFor();
    await panel.getByRole('button', { name: 'Restart' }).and(page.locator(':disabled')).waitFor();

    for (const label of ['Queued', 'Launching', 'Joining', 'Spawning', 'Running']) {
      await stack.service.control('POST', '/orders/step', { botId: islandBot.id });
      await waitForState(page, islandBot.id, label);
    }

    const recent = panel.getByRole('region', { name: 'Recent' });
    await restartedByAnna.nth(1).waitFor();
    // 1.5 s after the last change the overview comes again, with the states the bot went through.
    const expected = [
      'Is running',
      'Is spawning',
      'Is joining its server',
      'Is launching the game',
      'Is waiting for its turn to launch',
      'Is stopping',
      'Was restarted by anna',
    ];
    const newest = () => recent.locator('.bot-recent-line > span').allTextContents();
    for (let tries = 0; tries < 50 && (await newest()).slice(0, expected.length).join('|') !== expected.join('|'); tries++) {
      await page.waitForTimeout(200);
    }
    assert.deepEqual((await newest()).slice(0, expected.length), expected);
    assert.equal(await recent.getByRole('link', { name: 'See all' }).getAttribute('href'), `#/logs?types=bot&botId=${islandBot.id}`);
    assert.equal(await page.getByRole('alert').count(), 0);
    await page.screenshot({ path: path.join(screenshotDir, 'bots-restarted.png') });
  });

  it('a user without bots.manage sees the details but no controls', async () => {
    const { page } = stack.browser;
    await openBotsPage(page, stack.service, 'fay');
    await botRow(page, islandBot.id).click();
    const panel = sidePanel(page, islandBot.short);
    await panel.getByText('Its PC').waitFor();
    assert.equal(await panel.getByRole('switch', { name: 'Auto-join' }).count(), 0);
    assert.equal(await panel.getByRole('button', { name: 'Restart' }).count(), 0);
    assert.equal(await panel.getByRole('combobox', { name: 'Server' }).count(), 0);
    await page.screenshot({ path: path.join(screenshotDir, 'bots-look-only.png') });

    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
  });
});
