import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { screenshotDir } from './harness.ts';
import { historyStack, openAs, seriousViolations } from './history-stack.ts';

// Wipe Management and Trackers in Chromium against a local service that holds the demo history: a wipe keeps the
// season and clears only what was confirmed, and the leaderboards show it after.

describe('wipe and trackers in Chromium', { timeout: 300_000 }, () => {
  const stack = historyStack();

  it('the owner wipes points and one server\'s playtime, keeps the season, and finds it under Leaderboards', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/wipe');
    await page.getByRole('heading', { level: 1, name: 'Wipe Management' }).waitFor();
    await page.getByText('None yet.').waitFor();

    await page.getByRole('checkbox', { name: /^Points balances/ }).check();
    await page.getByRole('checkbox', { name: /^Playtime/ }).check();
    await page.getByRole('checkbox', { name: 'All servers', exact: true }).uncheck();
    await page.getByRole('checkbox', { name: 'The Island PvE', exact: true }).check();
    assert.equal(await page.getByRole('checkbox', { name: 'Keep the leaderboards as a past season' }).isChecked(), true);
    await page.getByRole('textbox', { name: 'Season name' }).fill('Season 4');
    await page.getByRole('button', { name: 'See what it clears' }).click();

    const warning = page.getByText(/^This clears [\d,]+ records on The Island PvE, and Points balances everywhere\. It can't be undone\.$/);
    await warning.waitFor();
    const word = page.getByRole('textbox', { name: 'Type WIPE to confirm' });
    await word.fill('wipe');
    assert.equal(await page.getByRole('button', { name: 'Clear it' }).isDisabled(), true);
    await word.fill('WIPE');
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'wipe-confirm.png'), fullPage: true });
    await page.getByRole('button', { name: 'Clear it' }).click();

    const cleared = page.getByRole('status').filter({ hasText: 'Cleared:' });
    await cleared.waitFor();
    assert.match((await cleared.textContent()) ?? '', /^Cleared: Points balances \([\d,]+\), Playtime \([\d,]+\)\.$/);
    await page.getByText('The Island PvE, by anna').waitFor();

    await page.goto(`${stack.service.url}/#/leaderboards`);
    await page.getByRole('heading', { level: 1, name: 'Leaderboards' }).waitFor();
    await page.getByText('Season 4').waitFor();
    // Points are cleared everywhere; playtime earned on the other servers stays on the board.
    await page.getByText('Nobody yet').waitFor();
    await page.getByRole('radio', { name: 'Playtime' }).click();
    await page.getByRole('cell', { name: '1', exact: true }).waitFor();
    assert.ok((await page.getByRole('row').count()) > 2);
  });

  it('trackers: the owner sets the Lava Golem webhook and turns it on; the drops and the boss table show', async () => {
    const { page } = stack.browser;
    await openAs(page, stack.service, 'anna', '/trackers');
    await page.getByRole('heading', { level: 1, name: 'Trackers' }).waitFor();
    await page.getByText('1 Ragnarok server').waitFor();
    await page.getByRole('columnheader', { name: 'Lat / Lon' }).waitFor();
    await page.getByRole('region', { name: 'Boss timers' }).getByRole('cell', { name: 'Ragnarok Cluster' }).waitFor();

    const golem = page.getByRole('switch', { name: 'Lava Golem on' });
    assert.equal(await golem.isDisabled(), true);
    await page.getByRole('textbox', { name: 'Lava Golem Discord webhook' }).fill('https://discord.com/api/webhooks/42/e2e_Hook');
    await page.getByRole('button', { name: 'Save webhook' }).click();
    await page.getByRole('button', { name: 'Send test' }).first().waitFor();
    await golem.click();
    await page.getByRole('switch', { name: 'Lava Golem on', checked: true }).waitFor();
    assert.deepEqual(await seriousViolations(page), []);
    await page.screenshot({ path: path.join(screenshotDir, 'trackers.png'), fullPage: true });

    await page.reload();
    await page.getByRole('switch', { name: 'Lava Golem on', checked: true }).waitFor();
    assert.equal(await page.getByRole('textbox', { name: 'Lava Golem Discord webhook' }).inputValue(), 'https://discord.com/api/webhooks/42/e2e_Hook');
  });
});
