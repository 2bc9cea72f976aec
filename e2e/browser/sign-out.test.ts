import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import type { Page, WebSocketRoute } from 'playwright-core';
import { localStack, signIn, signInHeading } from './harness.ts';

// A token that stops working ends the session with the right notice, whichever way the page learns of it.

const ragnarokRising = 'acc_7kq2rd';
const defaultNotice = "You've been signed out. Your token may have been changed. Sign in again.";

describe('sign-out by the service', { timeout: 180_000 }, () => {
  const stack = localStack({ reset: true });
  let anna: string;

  before(async () => {
    anna = await stack.service.demoToken('anna');
  });

  /**
   * Keeps the page's live feed away from the service, so only the page's requests can learn that the session
   * ended; the test pushes changes itself to make the page reload the overview.
   */
  async function detachLiveFeed(page: Page): Promise<() => WebSocketRoute> {
    let feed: WebSocketRoute | null = null;
    await page.routeWebSocket(/\/ws\/app$/, (socket) => {
      feed = socket;
      socket.send(JSON.stringify({ t: 'ready' }));
    });
    return () => {
      if (!feed) throw new Error('the page opened no live feed');
      return feed;
    };
  }

  async function signInAnna(page: Page): Promise<void> {
    await page.goto(stack.service.url);
    await signIn(page, 'anna', anna);
    await page.getByText('Live', { exact: true }).waitFor();
  }

  async function expectNotice(page: Page, notice: string): Promise<void> {
    await signInHeading(page).waitFor();
    assert.equal(await page.getByRole('status').textContent(), notice);
    assert.equal(new URL(page.url()).hash, '#/login');
  }

  /**
   * The page's calls that may meet the ended session first: the overview reload the pushed change brings, or the
   * snapshot the feed asks for when it opens (it may still be on its way after the sign-in); either signs out.
   */
  function refusedCall(url: string): boolean {
    return url.includes('/account/overview') || url.includes('/snapshot');
  }

  function pushChange(feed: WebSocketRoute): void {
    feed.send(JSON.stringify({ t: 'delta', instances: { 'any-bot': { online: true } } }));
  }

  it('a 401 on a request signs out with the default notice', async () => {
    const { page } = stack.browser;
    const feed = await detachLiveFeed(page);
    await signInAnna(page);
    await stack.service.control('POST', '/sessions/revoke', { username: 'anna' });
    const refused = page.waitForResponse((answer) => refusedCall(answer.url()) && answer.status() === 401);
    pushChange(feed());
    await refused;
    await expectNotice(page, defaultNotice);
  });

  it('a 403 with a reason code signs out with that reason', async () => {
    const { page } = stack.browser;
    const feed = await detachLiveFeed(page);
    await signInAnna(page);
    await stack.service.control('POST', `/accounts/${ragnarokRising}`, { planEnded: true });
    const refused = page.waitForResponse((answer) => refusedCall(answer.url()) && answer.status() === 403);
    pushChange(feed());
    await refused;
    await expectNotice(page, "This account's plan has ended.");
  });

  it('the live feed closed with 4001 signs out at once with its reason', async () => {
    const { page } = stack.browser;
    const refusals: string[] = [];
    page.on('response', (answer) => {
      if (answer.status() === 401 || answer.status() === 403) refusals.push(answer.url());
    });
    // The snapshot asked for when the feed opens must be answered first: refused, it would be a request ending the
    // session, which is not what this test is about.
    const snapshotAnswered = page.waitForResponse((answer) => new URL(answer.url()).pathname === '/snapshot');
    await signInAnna(page);
    await snapshotAnswered;
    await stack.service.control('POST', `/accounts/${ragnarokRising}`, { disabled: true });
    await expectNotice(page, 'This account has been turned off.');
    assert.deepEqual(refusals, [], 'no request was refused: the feed alone ended the session');

    // A revoked token reaches an open feed the same way, with the default notice.
    await stack.service.control('POST', `/accounts/${ragnarokRising}`, { disabled: false });
    await signInAnna(page);
    await stack.service.control('POST', '/sessions/revoke', { username: 'anna' });
    await expectNotice(page, defaultNotice);
  });
});
