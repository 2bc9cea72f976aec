import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { LocalService, mainNavigation, openBrowser, screenshotDir, signIn, suiteUi, type Browser } from './harness.ts';
import { seriousViolations } from './history-stack.ts';

// Every screen at the smallest window the program allows (1024 x 680), as the owner, a user limited to two
// servers, a user who may only look, and an operator, with a record opened on the screens that edit one: neither
// the page nor any panel scrolls or clips sideways, no table cell's content runs out of its cell or is cut to a
// stub, every title lines up with the panels under it, and axe finds nothing serious (for the owner with the
// primary button under the pointer). One service with the demo history, one browser, one page going from screen
// to screen.

interface Visit {
  address: string;
  title: string;
  /** A record to open after the screen has loaded (a row, or the "New …" form where there is none). */
  open?: (page: Page) => Promise<void>;
}

const click = (selector: string) => async (page: Page) => {
  await page.locator(selector).first().click();
};
const press = (name: string) => async (page: Page) => {
  await page.getByRole('button', { name, exact: true }).first().click();
};

const accountScreens: readonly Visit[] = [
  { address: '/bots', title: 'Bots', open: click('.grid-list-row') },
  { address: '/players', title: 'Players', open: click('tr.row-clickable') },
  { address: '/logs', title: 'Logs' },
  // A player filter in force shows its chip.
  { address: '/logs?player=x%3A2535400000001&name=Rex%20Rider', title: 'Logs' },
  { address: '/nitrado', title: 'Nitrado' },
  { address: '/requests', title: 'Requests' },
  { address: '/kits', title: 'Kits', open: click('.kit-row') },
  { address: '/commands', title: 'Commands' },
  { address: '/moderation', title: 'Moderation' },
  { address: '/cross-chat', title: 'Cross-chat' },
  { address: '/economy', title: 'Points and playtime' },
  { address: '/leaderboards', title: 'Leaderboards' },
  { address: '/events/hunts', title: 'Scavenger hunt', open: click('.list-row') },
  { address: '/events/drop-party', title: 'Drop party' },
  { address: '/events/giveaways', title: 'Giveaway', open: click('.list-row') },
  { address: '/events/loot', title: 'Loot pools', open: click('.list-row') },
  { address: '/events/boosts', title: 'Points boosts' },
  { address: '/trackers', title: 'Trackers' },
  { address: '/permissions', title: 'App Permissions' },
  { address: '/api', title: 'API' },
  { address: '/wipe', title: 'Wipe Management' },
  { address: '/delete-account', title: 'Delete account' },
];

/** The owner also opens the forms only the owner gets. */
const ownerOpens: Readonly<Record<string, (page: Page) => Promise<void>>> = {
  '/events/boosts': press('New boost'),
  '/permissions': click('tr.row-clickable'),
  '/api': click('tr.row-clickable'),
};

const operatorScreens: readonly Visit[] = [
  { address: '/admin/bots', title: 'Bots', open: click('.grid-list-row') },
  { address: '/admin/accounts', title: 'Accounts', open: click('tr.row-clickable') },
  { address: '/admin/pcs', title: 'PCs' },
  { address: '/admin/sign-ins', title: 'Sign-ins' },
];

/** A raw line as long as a bot may send, to show that it is cut rather than widening its table. */
const longRawLine = `HuntPlacement: ${'no open ground near the chosen spot; '.repeat(8)}`.slice(0, 300);

/**
 * What spills sideways on the page as it is drawn: the page or an element whose content is wider than its box (a
 * panel that scrolls or clips, or content running out of it), a cut text that keeps less than 40 px of itself, and
 * a table cell whose text breaks inside a word.
 */
function sidewaysProblems(): string[] {
  const problems: string[] = [];
  const describeElement = (element: Element) => {
    const classes = element.classList.length > 0 ? `.${[...element.classList].join('.')}` : '';
    return `${element.tagName.toLowerCase()}${classes} "${(element.textContent ?? '').trim().slice(0, 40)}"`;
  };
  const root = document.scrollingElement;
  if (root && root.scrollWidth > root.clientWidth + 1) problems.push(`the page is ${root.scrollWidth} px wide in ${root.clientWidth}`);
  for (const element of document.querySelectorAll<HTMLElement>('#root *')) {
    // Fields scroll their own text; a visually hidden label is clipped on purpose.
    if (element.matches('input, textarea, select') || element.closest('.visually-hidden')) continue;
    const style = getComputedStyle(element);
    if (style.display === 'none' || style.display === 'contents' || element.clientWidth === 0) continue;
    if (element.scrollWidth <= element.clientWidth + 1) continue;
    if (style.textOverflow === 'ellipsis') {
      if (element.clientWidth < Math.min(element.scrollWidth, 40)) problems.push(`cut to ${element.clientWidth} px: ${describeElement(element)}`);
    } else {
      const how = style.overflowX === 'visible' ? 'runs out of' : 'scrolls or clips in';
      problems.push(`${element.scrollWidth} px ${how} ${element.clientWidth}: ${describeElement(element)}`);
    }
  }
  for (const cell of document.querySelectorAll('#root td, #root th')) {
    const texts = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const words = (node.textContent ?? '').trim().split(/\s+/).filter(Boolean).length;
      if (words === 0) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const lines = new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
      if (lines > words) problems.push(`words broken over ${lines} lines: ${describeElement(cell)}`);
    }
  }
  return [...new Set(problems)];
}

/** How far the page title sits from the content's side margin (0 when it lines up with the panels). */
function titleOffset(): number {
  const main = document.querySelector('main');
  const title = document.querySelector('main h1');
  if (!main || !title) return Number.NaN;
  return Math.round(title.getBoundingClientRect().left - (main.getBoundingClientRect().left + 32));
}

/** Until the screen has what it loads: no busy table, no placeholder rows, no "Loading…". */
async function settled(page: Page): Promise<void> {
  await page.waitForFunction(
    () => !document.querySelector('main [aria-busy="true"], main .skeleton-row, main .screen-loading') && !/Loading…/.test(document.querySelector('main')?.textContent ?? ''),
    undefined,
    { timeout: 15_000 },
  );
}

describe('every screen at 1024 x 680', { timeout: 600_000 }, () => {
  let ui: Awaited<ReturnType<typeof suiteUi>> | undefined;
  let service: LocalService | undefined;
  let browser: Browser | undefined;

  before(async () => {
    ui = await suiteUi();
    await mkdir(screenshotDir, { recursive: true });
    service = await LocalService.start(ui.port, ui.dir, ['--demo-history']);
    browser = await openBrowser();
    const { page } = browser;
    await page.setViewportSize({ width: 1024, height: 680 });
    // The test runner names the functions it compiles through a helper; the page needs it for the probes below.
    await page.addInitScript('window.__name = (target) => target;');
    // No transitions: a hovered button shows its hover colour at once.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    // The recent runs get a raw line as long as a bot may send.
    await page.route('**/account/events', async (route) => {
      const response = await route.fetch();
      const feed = (await response.json()) as { runs?: { rawDetail?: string | null }[] };
      for (const run of feed.runs ?? []) run.rawDetail = longRawLine;
      await route.fulfill({ response, json: feed });
    });
  });

  after(async () => {
    await browser?.close();
    await service?.stop();
    await ui?.remove();
  });

  /** Signs `username` in (after signing the last user out) and visits each screen, collecting what is wrong. */
  async function walk(username: string, visits: readonly Visit[], { hover = false, opens = {} }: { hover?: boolean; opens?: Readonly<Record<string, (page: Page) => Promise<void>>> } = {}): Promise<string[]> {
    if (!browser || !service) throw new Error('the browser and the service start in before');
    const { page } = browser;
    const signOut = page.getByRole('button', { name: 'Sign out' });
    if ((await signOut.count()) > 0) await signOut.click();
    await page.goto(service.url);
    await signIn(page, username, await service.demoToken(username));
    await mainNavigation(page).waitFor();

    const found: string[] = [];
    const check = async (where: string) => {
      await settled(page);
      const offset = await page.evaluate(titleOffset);
      if (offset !== 0) found.push(`${where}: the title sits ${offset} px off its panels`);
      for (const problem of await page.evaluate(sidewaysProblems)) found.push(`${where}: ${problem}`);
      if (hover) {
        const primary = page.locator('main .button-primary:not(:disabled)');
        if ((await primary.count()) > 0) await primary.first().hover();
      }
      for (const violation of await seriousViolations(page)) found.push(`${where}: ${violation}`);
      await page.mouse.move(0, 0);
    };
    for (const visit of visits) {
      await page.evaluate((address) => {
        window.location.hash = address;
      }, visit.address);
      await page.getByRole('heading', { level: 1, name: visit.title, exact: true }).waitFor().catch(async (error: unknown) => {
        await page.screenshot({ path: path.join(screenshotDir, `minimum-${username}-stuck.png`) });
        throw error;
      });
      const where = `${username} ${visit.address}`;
      await check(where);
      const open = opens[visit.address] ?? visit.open;
      if (open) {
        await open(page);
        await check(`${where} (opened)`);
      }
    }
    return found;
  }

  it('the owner: every screen and editor fits, titles line up, and axe passes with a hovered primary button', async () => {
    assert.deepEqual(await walk('anna', accountScreens, { hover: true, opens: ownerOpens }), []);
  });

  it('a user limited to two servers: every screen fits and passes axe', async () => {
    assert.deepEqual(await walk('ben', accountScreens), []);
  });

  it('a user who may only look: every screen fits and passes axe', async () => {
    assert.deepEqual(await walk('fay', accountScreens), []);
  });

  it('the operator: every screen fits, with a bot and an account opened, and passes axe', async () => {
    assert.deepEqual(await walk('operator', operatorScreens), []);
  });
});
