import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { buildUi, freePort, LocalService, openBrowser, signIn, type Browser } from './harness.ts';
import { ServiceRelay } from './service-relay.ts';

// The page reaches the service through a relay that the test takes down and brings back: to the page that is a
// service restart, while the service keeps the session as the hosted one does.

interface SnapshotAnswer {
  servers: { id: string; instances: { id: string; state: string }[] }[];
}

function stateCell(page: Page, botId: string) {
  return page.getByRole('row').filter({ hasText: `Bot ${botId.slice(-6)}` }).getByRole('cell').nth(1);
}

async function waitForState(page: Page, botId: string, state: string): Promise<void> {
  await page.waitForFunction(
    ({ shortId, expected }) =>
      Array.from(document.querySelectorAll('tr')).some(
        (row) => row.textContent?.includes(`Bot ${shortId}`) && row.cells[1]?.textContent === expected,
      ),
    { shortId: botId.slice(-6), expected: state },
  );
}

describe('live feed', { timeout: 180_000 }, () => {
  let service: LocalService;
  let relay: ServiceRelay;
  let ui: Awaited<ReturnType<typeof buildUi>>;
  let browser: Browser;

  before(async () => {
    const servicePort = await freePort();
    relay = new ServiceRelay(await freePort(), servicePort);
    ui = await buildUi(relay.url);
    service = await LocalService.start(servicePort, ui.dir);
    await relay.up();
    browser = await openBrowser();
  });

  after(async () => {
    await browser?.close();
    await relay?.down();
    await service?.stop();
    await ui?.remove();
  });

  it('shows changes at once, and reconnects with a fresh snapshot after the service comes back', async () => {
    const { page } = browser;
    const snapshot = (await (
      await fetch(`${service.url}/snapshot`, {
        headers: { authorization: `Bearer ${await service.sessionToken('anna')}` },
      })
    ).json()) as SnapshotAnswer;
    const bot = snapshot.servers.flatMap((server) => server.instances).find((instance) => instance.state === 'running');
    assert.ok(bot, 'the demo fleet has a running bot');

    await page.goto(relay.url);
    await signIn(page, 'anna', await service.demoToken('anna'));
    await page.getByText('Live', { exact: true }).waitFor();
    await waitForState(page, bot.id, 'running');

    await service.control('POST', `/bots/${bot.id}`, { state: 'crashed' });
    await waitForState(page, bot.id, 'crashed');

    await relay.down();
    await page.getByText('Reconnecting to the server…').waitFor();
    // Changes made while the page is away arrive with the snapshot of the next connection.
    await service.control('POST', `/bots/${bot.id}`, { state: 'launching' });
    await page.waitForTimeout(4_000);
    assert.equal(await stateCell(page, bot.id).textContent(), 'crashed');

    await relay.up();
    await page.getByText('Live', { exact: true }).waitFor({ timeout: 20_000 });
    await waitForState(page, bot.id, 'launching');
    assert.equal(await page.getByRole('heading', { name: 'Sign in' }).count(), 0, 'still signed in');

    await service.control('POST', `/bots/${bot.id}`, { state: 'running' });
    await waitForState(page, bot.id, 'running');
  });
});
