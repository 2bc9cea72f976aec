import assert from 'node:assert/strict';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import type { Page } from 'playwright-core';
import { botsEntry, localStack, screenshotDir, signIn, signInHeading } from './harness.ts';

const recognised = 'Signed in as anna last time on this computer.';
const notRecognised = 'Use the username and token your account owner gave you.';

/**
 * Plays the desktop host in the page: the host flag and a bridge whose keyring is the page's local storage. Kept
 * as text because the test's own compiled functions cannot be shipped into the page as they are.
 */
const playHost = `
  window.__QUILLON_HOST__ = true;
  window.webkit = {
    messageHandlers: {
      quillon: {
        postMessage: async ({ command, args }) => {
          if (command === 'computer_name') return 'e2e-desk';
          const name = String(args.name);
          if (name !== 'session' && name !== 'saved-sign-in') throw 'unknown secret ' + name;
          const slot = 'e2e.keyring.' + name;
          if (command === 'secret_get') return localStorage.getItem(slot);
          if (command === 'secret_set') localStorage.setItem(slot, String(args.value));
          else if (command === 'secret_delete') localStorage.removeItem(slot);
          else throw new Error('unknown command ' + command);
          return null;
        },
      },
    },
  };
`;

async function signedInAs(page: Page, username: string): Promise<void> {
  await page.getByText(username, { exact: true }).waitFor();
  await page.getByText('Live', { exact: true }).waitFor();
}

async function signOut(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Sign out' }).click();
  await signInHeading(page).waitFor();
}

describe('sign-in', { timeout: 120_000 }, () => {
  const stack = localStack();
  let anna: string;

  before(async () => {
    anna = await stack.service.demoToken('anna');
  });

  it('signs in without remembering; a reload keeps the session, signing out forgets everything', async () => {
    const { page } = stack.browser;
    await page.goto(`${stack.service.url}/#/bots`);
    await signInHeading(page).waitFor();
    assert.equal(new URL(page.url()).hash, '#/login');
    assert.equal(await page.getByText('Server: 127.0.0.1:').textContent(), `Server: ${stack.service.url.slice(7)}`);
    await page.screenshot({ path: path.join(screenshotDir, 'sign-in.png') });

    await signIn(page, 'anna', anna);
    await signedInAs(page, 'anna');
    assert.equal(new URL(page.url()).hash, '#/bots');
    await botsEntry(page).locator('.nav-alert').waitFor();
    await page.screenshot({ path: path.join(screenshotDir, 'signed-in.png') });

    await page.reload();
    await signedInAs(page, 'anna');

    await signOut(page);
    assert.equal(await page.getByText(notRecognised).count(), 1);
    assert.equal(await page.getByLabel('Username').inputValue(), '');
    assert.equal(await page.getByRole('button', { name: 'Forget the saved sign-in' }).count(), 0);
    await page.reload();
    await signInHeading(page).waitFor();
  });

  it('in a stack.browser, a remembered sign-in lives only as long as the page', async () => {
    const { page } = stack.browser;
    await page.goto(stack.service.url);
    await signIn(page, 'anna', anna, true);
    await signedInAs(page, 'anna');
    await signOut(page);
    await page.getByText(recognised).waitFor();
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage, ...sessionStorage }));
    assert.ok(!stored.includes(anna), 'the user token never reaches stack.browser storage');
    await page.reload();
    await page.getByText(notRecognised).waitFor();
  });

  it('inside the host, a remembered sign-in is kept in the keyring and recognised after a reload', async () => {
    const { page } = stack.browser;
    await page.addInitScript({ content: playHost });
    await page.goto(stack.service.url);
    await signIn(page, 'anna', anna, true);
    await signedInAs(page, 'anna');
    const keyring = await page.waitForFunction(() => localStorage.getItem('e2e.keyring.saved-sign-in'));
    assert.deepEqual(JSON.parse((await keyring.jsonValue()) ?? 'null'), { username: 'anna', token: anna });
    await page.waitForFunction(() => localStorage.getItem('e2e.keyring.session'));

    await page.reload();
    await signedInAs(page, 'anna');
    await signOut(page);
    await page.reload();
    await page.getByText(recognised).waitFor();
    assert.equal(await page.getByLabel('Token').inputValue(), anna);
    // A recognised sign-in needs one key press.
    await page.keyboard.press('Enter');
    await signedInAs(page, 'anna');
    const attempts = JSON.stringify(await stack.service.control('GET', '/sign-ins'));
    assert.ok(attempts.includes('e2e-desk'), 'the computer name travels with the sign-in');

    await signOut(page);
    await page.getByRole('button', { name: 'Forget the saved sign-in' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('e2e.keyring.saved-sign-in')), null);
    assert.equal(await page.getByLabel('Username').inputValue(), '');
  });

  it('the start document draws the form at once: what is typed before the program runs is kept; a returning user never sees it', async () => {
    const { page } = stack.browser;
    // Notes whether the drawn form was ever shown, i.e. present without the first script's hiding class.
    await page.addInitScript(() => {
      const state = window as unknown as { drawnFormShown?: boolean };
      new MutationObserver(() => {
        if (document.getElementById('start-screen') && !document.documentElement.classList.contains('resuming')) state.drawnFormShown = true;
      }).observe(document, { childList: true, subtree: true });
    });
    // The program's script is held back until the drawn form has been typed into.
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route(/\/assets\/mount-app-[^/]+\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(stack.service.url, { waitUntil: 'commit' });
    await page.locator('#start-screen input[name="username"]').fill('anna');
    await page.locator('#start-screen input[name="token"]').fill(anna);
    release();
    await page.locator('#start-screen').waitFor({ state: 'detached' });
    assert.equal(await page.getByLabel('Username').inputValue(), 'anna');
    assert.equal(await page.getByLabel('Token').inputValue(), anna);
    await page.getByRole('button', { name: 'Sign in' }).click();
    await signedInAs(page, 'anna');
    assert.equal(await page.evaluate(() => (window as unknown as { drawnFormShown?: boolean }).drawnFormShown), true);

    await page.unrouteAll();
    await page.reload();
    await signedInAs(page, 'anna');
    assert.equal(await page.evaluate(() => (window as unknown as { drawnFormShown?: boolean }).drawnFormShown), undefined);
  });

  it('explains a wrong token and a turned-off user', async () => {
    const { page } = stack.browser;
    await page.goto(stack.service.url);
    await signIn(page, 'anna', 'fwu_not-the-token');
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.textContent(), 'Wrong username or token. If your token was changed, paste the new one.');
    assert.equal(await page.getByLabel('Token').inputValue(), 'fwu_not-the-token');

    await signIn(page, 'carl', await stack.service.demoToken('carl'));
    await page.getByRole('alert').getByText('Your user has been turned off. Ask your account owner.').waitFor();
  });
});
