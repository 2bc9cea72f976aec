import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { DEMO } from '../../dev-service/src/demo/demo-data.ts';
import { demoPlayers } from '../../dev-service/src/demo/demo-players.ts';
import { DELIVERY_STEP_MS } from '../../dev-service/src/simulation/requests-simulator.ts';
import { screenshotDir } from './harness.ts';
import { historyStack, openAs, seriousViolations } from './history-stack.ts';

// The requests feed over the demo history: a kit claimed with dinos is delivered step by step on the service's
// clock, the feed shows the count move, and its link opens the logs filtered to chat commands.

describe('requests feed', { timeout: 240_000 }, () => {
  const stack = historyStack();

  it("shows a kit's delivery progress, passes axe, and links into the logs filtered", async () => {
    const { page } = stack.browser;
    const { service } = stack;
    // The demo player whose gamertag is markup.
    const player = demoPlayers(4, [DEMO.servers.island])[3];
    assert.ok(player);
    await openAs(page, service, 'anna', '/requests');
    await page.getByRole('heading', { level: 1, name: 'Requests' }).waitFor();
    await page.locator('tbody tr:not(.skeleton-row)').first().waitFor();

    await service.control('POST', '/requests', { serverId: DEMO.servers.island, player: player.key, command: 'kit', kit: 'Tamer <b>', total: 3 });
    const row = page.getByRole('row', { name: /\/kit Tamer <b>/ });
    const refresh = async (expected: RegExp) => {
      await page.getByRole('button', { name: 'Refresh' }).click();
      await row.getByText(expected).waitFor();
    };
    await refresh(/^0 of 3 dinos$/);
    await row.getByText('Delivering', { exact: true }).waitFor();
    await row.getByText('<img src=x onerror=alert(1)>', { exact: true }).waitFor();
    await row.getByText('The Island PvE').waitFor();

    await service.control('POST', '/clock', { advanceMs: DELIVERY_STEP_MS });
    await service.control('POST', '/requests/deliver');
    await refresh(/^1 of 3 dinos$/);
    await page.screenshot({ path: path.join(screenshotDir, 'requests.png') });
    assert.deepEqual(await seriousViolations(page), []);

    await service.control('POST', '/clock', { advanceMs: 2 * DELIVERY_STEP_MS });
    await service.control('POST', '/requests/deliver');
    await refresh(/^3 of 3 dinos$/);
    await row.getByText('Delivered', { exact: true }).waitFor();
    assert.equal(await page.locator('main img, main b').count(), 0);

    await page.getByRole('link', { name: 'See all in Logs' }).click();
    await page.getByRole('heading', { level: 1, name: 'Logs' }).waitFor();
    assert.match(page.url(), /#\/logs\?types=request$/);
    await page.getByRole('button', { name: /^Chat commands/, pressed: true }).waitFor();
    await page.getByRole('cell', { name: /<img src=x onerror=alert\(1\)> used \/kit Tamer <b>/ }).first().waitFor();
    assert.equal(await page.locator('img').count(), 0);
  });
});
