import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  botsNeedingAttention,
  buildUi,
  freePort,
  LocalService,
  openBrowser,
  signIn,
  waitForAttention,
  type Browser,
} from './harness.ts';
import { ServiceRelay } from './service-relay.ts';

// The page reaches the service through a relay that the test takes down and brings back: to the page that is a
// service restart, while the service keeps the session as the hosted one does. The page shows the live state in
// the Bots entry of the navigation, whose badge counts the bots that need attention.

interface SnapshotAnswer {
  servers: { id: string; instances: { id: string; state: string; online: boolean }[] }[];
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
    const bot = snapshot.servers
      .flatMap((server) => server.instances)
      .find((instance) => instance.state === 'running' && instance.online);
    assert.ok(bot, 'the demo fleet has a running bot');

    await page.goto(relay.url);
    await signIn(page, 'anna', await service.demoToken('anna'));
    await page.getByText('Live', { exact: true }).waitFor();
    await page.locator('.nav-alert').waitFor();
    const before = await botsNeedingAttention(page);

    await service.control('POST', `/bots/${bot.id}`, { state: 'crashed' });
    await waitForAttention(page, before + 1);

    await relay.down();
    await page.getByText('Reconnecting to the server…').waitFor();
    // Changes made while the page is away arrive with the snapshot of the next connection.
    await service.control('POST', `/bots/${bot.id}`, { state: 'launching' });
    await page.waitForTimeout(4_000);
    assert.equal(await botsNeedingAttention(page), before + 1);

    await relay.up();
    await page.getByText('Live', { exact: true }).waitFor({ timeout: 20_000 });
    await waitForAttention(page, before);
    assert.equal(await page.getByRole('heading', { name: 'Sign in' }).count(), 0, 'still signed in');

    await service.control('POST', `/bots/${bot.id}`, { online: false });
    await waitForAttention(page, before + 1);
  });
});
