import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:http';
import { createRequire } from 'node:module';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { AxeResults } from 'axe-core';
import type { Page } from 'playwright-core';
import { buildCatalogPage } from './catalog-page/build.ts';
import { buildUi, freePort, LocalService, openBrowser, screenshotDir, type Browser } from './harness.ts';

// The catalog pickers and the Discord webhook field on the real catalog, served by the local service like the app:
// find and pick with the keyboard and the mouse, no serious accessibility fault in the open pickers, and a webhook
// test that reaches a receiver through the service.

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

async function seriousViolations(page: Page, selector: string): Promise<string[]> {
  await page.addScriptTag({ path: axeScript });
  const results = await page.evaluate(
    (context) => (window as unknown as { axe: { run: (c: string) => Promise<AxeResults> } }).axe.run(context),
    selector,
  );
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => `${violation.id}: ${violation.help} (${violation.nodes.map((node) => node.target.join(' ')).join(', ')})`);
}

/** A 2 by 2 PNG, standing in for the icons the catalog does not ship yet. */
const fixtureIcon = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR4nGPQz3/9H4QZYAwAVVoKIW4vgIQAAAAASUVORK5CYII=',
  'base64',
);

const picked = (page: Page) => page.locator('output[aria-label="Picked"]');
const cells = (page: Page) => page.locator('[data-picker-cell] .picker-cell-name');

describe('catalog pickers in Chromium', { timeout: 240_000 }, () => {
  let service: LocalService;
  let ui: Awaited<ReturnType<typeof buildUi>>;
  let browser: Browser | undefined;
  let receiver: Server;
  let posts: string[] = [];

  before(async () => {
    const port = await freePort();
    ui = await buildUi(`http://127.0.0.1:${port}`);
    await buildCatalogPage(ui.dir, `http://127.0.0.1:${port}`);
    service = await LocalService.start(port, ui.dir);
    await mkdir(screenshotDir, { recursive: true });
    receiver = createServer((req, res) => {
      posts.push(req.url ?? '');
      req.resume();
      res.writeHead(204).end();
    });
    await new Promise<void>((resolve) => receiver.listen(0, '127.0.0.1', resolve));
  });

  after(async () => {
    await browser?.close();
    await service.stop();
    await ui.remove();
    await new Promise((resolve) => receiver.close(resolve));
  });

  beforeEach(async () => {
    await browser?.close();
    posts = [];
    browser = await openBrowser();
    const answer = await fetch(`${service.url}/auth/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ username: 'anna', token: await service.demoToken('anna') }),
    });
    const session: unknown = await answer.json();
    await browser.page.addInitScript((record) => {
      (window as unknown as { __catalogCheckSession: unknown }).__catalogCheckSession = record;
    }, session);
    await browser.page.goto(`${service.url}/catalog-check.html`);
  });

  it('type "flak" in the item picker and pick Flak Helmet; the focus goes back to the button', async () => {
    const page = (browser as Browser).page;
    const add = page.getByRole('button', { name: 'Add item' });
    await add.click();
    const field = page.getByRole('searchbox', { name: 'Search items' });
    await assert.doesNotReject(field.waitFor());
    assert.ok(await field.evaluate((element) => element === document.activeElement));
    await page.getByText(/^Showing 120 of 1,937\. Search to narrow it down\.$/).waitFor();
    assert.deepEqual(await seriousViolations(page, '.picker'), []);

    await page.keyboard.type('flak');
    await page.waitForFunction(() => document.querySelectorAll('[data-picker-cell]').length === 5);
    assert.deepEqual(await cells(page).allTextContents(), ['Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots']);
    await page.screenshot({ path: path.join(screenshotDir, 'item-picker-flak.png') });
    await page.getByRole('button', { name: /Flak Helmet/ }).click();

    assert.equal(await page.getByRole('dialog').count(), 0);
    assert.equal(
      await picked(page).textContent(),
      'Flak Helmet /Game/PrimalEarth/CoreBlueprints/Items/Armor/Metal/PrimalItemArmor_MetalHelmet.PrimalItemArmor_MetalHelmet',
    );
    assert.ok(await add.evaluate((element) => element === document.activeElement));
  });

  it('the item picker by keyboard alone: a category chip, arrows across the grid, Enter picks, Escape closes', async () => {
    const page = (browser as Browser).page;
    await page.getByRole('button', { name: 'Add item' }).click();
    await page.getByRole('group', { name: 'Category' }).getByRole('button', { name: /^Resource/ }).click();
    await page.getByRole('searchbox', { name: 'Search items' }).focus();
    // Metal Ingot, Polymer, Element lead: down from the field reaches the first, right the next.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.screenshot({ path: path.join(screenshotDir, 'item-picker-keyboard.png') });
    await page.keyboard.press('Enter');
    assert.match((await picked(page).textContent()) ?? '', /^Polymer /);

    await page.getByRole('button', { name: 'Add item' }).click();
    await page.keyboard.type('zz  ');
    await page.getByText('Nothing matches “zz  ”.').waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  it('the dino picker finds by name and variant and picks with the keyboard', async () => {
    const page = (browser as Browser).page;
    await page.getByRole('button', { name: 'Add dino' }).click();
    await page.getByRole('searchbox', { name: 'Search dinos' }).waitFor();
    assert.deepEqual(await seriousViolations(page, '.picker'), []);
    await page.keyboard.type('rex');
    await page.waitForFunction(() => document.querySelectorAll('[data-picker-cell]').length === 5);
    assert.deepEqual(await cells(page).allTextContents(), ['Rex', 'Rex Ghost', 'Skeletal Rex', 'Tek Rex', 'X-Rex']);
    await page.screenshot({ path: path.join(screenshotDir, 'dino-picker-rex.png') });
    await page.keyboard.press('Enter');
    assert.match((await picked(page).textContent()) ?? '', /^Rex \/Game\//);
  });

  it('icons: a tile shows its image once it scrolls into view, and not before', async () => {
    const page = (browser as Browser).page;
    // The shipped catalog has no icons yet: this build gets one small image per item.
    const itemsFile = path.join(ui.dir, 'ark/items.json');
    const shipped = await readFile(itemsFile, 'utf8');
    const items = JSON.parse(shipped) as { className: string; icon: string | null }[];
    await mkdir(path.join(ui.dir, 'ark/icons'), { recursive: true });
    try {
      for (const item of items) {
        item.icon = `icons/${item.className}.png`;
        await writeFile(path.join(ui.dir, 'ark', item.icon), fixtureIcon);
      }
      await writeFile(itemsFile, JSON.stringify(items));
      const requested: string[] = [];
      page.on('request', (request) => {
        if (request.url().includes('/ark/icons/')) requested.push(decodeURIComponent(request.url().split('/ark/icons/')[1] ?? ''));
      });
      await page.reload();
      await page.getByRole('button', { name: 'Add item' }).click();
      await page.getByText(/^Showing 120 of /).waitFor();
      const first = page.locator('[data-picker-cell] img').first();
      await page.waitForFunction(() => document.querySelector<HTMLImageElement>('[data-picker-cell] img')?.naturalWidth === 2);
      assert.equal(await first.getAttribute('alt'), '');
      assert.ok(requested.includes('PrimalItemArmor_MetalHelmet.png'));
      const lastCell = page.locator('[data-picker-cell]').last();
      const lastIcon = `${(await lastCell.locator('img').getAttribute('src'))?.split('/').pop()}`;
      assert.ok(!requested.includes(lastIcon), 'the 120th icon waits until it is scrolled to');
      await page.locator('.picker-results').evaluate((area) => area.scrollTo(0, area.scrollHeight));
      await page.waitForFunction(
        () => [...document.querySelectorAll<HTMLImageElement>('[data-picker-cell] img')].at(-1)?.naturalWidth === 2,
      );
      assert.ok(requested.includes(lastIcon));
      await page.screenshot({ path: path.join(screenshotDir, 'item-picker-icons.png') });
    } finally {
      await writeFile(itemsFile, shipped);
    }
  });

  it('the webhook test goes through the service to the receiver; a foreign address cannot be sent', async () => {
    const page = (browser as Browser).page;
    const address = receiver.address();
    const port = typeof address === 'object' && address ? address.port : 0;
    await service.control('POST', '/discord-receiver', { receiver: `http://127.0.0.1:${port}` });
    const field = page.getByRole('textbox', { name: 'Discord webhook URL' });
    const send = page.getByRole('button', { name: 'Send test' });

    await field.fill('https://evil.example/api/webhooks/1/abc');
    await page.getByText("That isn't a Discord webhook URL (Channel settings → Integrations → Webhooks).").waitFor();
    assert.equal(await send.isDisabled(), true);

    await field.fill(' https://discord.com/api/webhooks/123456/tok_EN-1 ');
    await send.click();
    await page.getByText('Sent. Check the channel.').waitFor();
    assert.deepEqual(posts, ['/api/webhooks/123456/tok_EN-1']);
    await page.screenshot({ path: path.join(screenshotDir, 'webhook-field-sent.png') });
  });
});
