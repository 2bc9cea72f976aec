// The operator bot board with every bot of a large service while the live feed is busy: how long the page's main
// thread works per frame to merge the deltas and draw the result, from a Chromium trace (the bots page benchmark's
// method). The local service runs in test mode with a generated fleet, which the benchmark spreads over many
// customer accounts through the operator routes; it then changes bots through the control surface and the service
// pushes the deltas. Prints figures; it is no test and fails only when it cannot measure.
//
//   npm run bench:operator                                   5,000 bots, 300 customers, 50 deltas a second, 3 runs of 10 s
//   npm run bench:operator -- --bots 2000 --accounts 100 --rate 100 --seconds 20 --runs 5

import { parseArgs } from 'node:util';
import { LocalService, buildUi, freePort, openBrowser } from '../browser/harness.ts';
import { loadavg } from 'node:os';
import { frameFigures, type FrameFigures } from './frame-trace.ts';
import { traced } from './page-trace.ts';
import { tailLine, type Goal } from './tails.ts';

const { values: options } = parseArgs({
  options: {
    bots: { type: 'string', default: '5000' },
    accounts: { type: 'string', default: '300' },
    rate: { type: 'string', default: '50' },
    seconds: { type: 'string', default: '10' },
    runs: { type: 'string', default: '3' },
    'no-panel': { type: 'boolean', default: false },
    events: { type: 'boolean', default: false },
  },
});
const botCount = Number(options.bots);
const accountCount = Number(options.accounts);
const rate = Number(options.rate);
const seconds = Number(options.seconds);
const runs = Math.max(1, Number(options.runs));
const goal: Goal = { atMost: 8 };

function report(title: string, figures: FrameFigures, deltas = 0): void {
  const frames = figures.perFrame;
  console.log(`\n${title}`);
  console.log(`  window ${(figures.windowMs / 1_000).toFixed(1)} s, ${figures.frames} frames, main thread busy ${figures.busyMs.toFixed(0)} ms (${((figures.busyMs / figures.windowMs) * 100).toFixed(1)}%)`);
  console.log(`  ${tailLine('work per frame', frames)}`);
  console.log(`  tasks over 50 ms: ${figures.longTasks}`);
  if (deltas > 0) console.log(`  main thread per delta: ${(figures.busyMs / deltas).toFixed(2)} ms`);
  if (options.events) {
    for (const [name, ms] of Object.entries(figures.byEvent).sort((a, b) => b[1] - a[1]).slice(0, 20)) {
      console.log(`    ${ms.toFixed(0).padStart(6)} ms  ${name}`);
    }
  }
}

/** The operator's calls, with the session token of a sign-in. */
class Operator {
  constructor(
    private readonly url: string,
    readonly session: { session: string },
  ) {}

  static async signIn(service: LocalService): Promise<Operator> {
    const response = await fetch(`${service.url}/auth/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ username: 'operator', token: await service.demoToken('operator') }),
    });
    if (!response.ok) throw new Error(`the operator's sign-in failed: ${response.status} ${await response.text()}`);
    return new Operator(service.url, (await response.json()) as { session: string });
  }

  async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(this.url + path, {
      method,
      headers: { authorization: `Bearer ${this.session.session}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} ${path} failed (${response.status}): ${text}`);
    return (text ? JSON.parse(text) : undefined) as T;
  }
}

/** Makes customer accounts up to `total` and spreads every bot over them, a few requests at a time. */
async function spreadFleet(operator: Operator, total: number): Promise<string[]> {
  const existing = await operator.call<{ id: string }[]>('GET', '/admin/accounts');
  for (let i = existing.length; i < total; i++) {
    await operator.call('POST', '/admin/accounts', { name: `Customer ${String(i).padStart(3, '0')}`, plan: 'pro', maxInstances: 100, maxUsers: 3, owner: `owner${i}`, days: 90 });
  }
  const accounts = (await operator.call<{ id: string }[]>('GET', '/admin/accounts')).map((account) => account.id);
  const bots = await operator.call<{ id: string; accountId: string | null }[]>('GET', '/admin/instances');
  const moves = bots.map((bot, i) => ({ bot, accountId: accounts[i % accounts.length] ?? null })).filter(({ bot, accountId }) => bot.accountId !== accountId);
  for (let start = 0; start < moves.length; start += 16) {
    await Promise.all(moves.slice(start, start + 16).map(({ bot, accountId }) => operator.call('PATCH', `/admin/instances/${bot.id}`, { accountId })));
  }
  return bots.map((bot) => bot.id);
}

const states = ['running', 'running', 'running', 'running', 'queued', 'launching', 'joining', 'spawning', 'stopped', 'idle'];
const spawns = ['alive', 'alive', 'dead', 'respawn', 'joining', 'menu'];

/** Changes bots at a steady rate through the control surface; the same seed sends the same changes. */
class DeltaPusher {
  private state = 7;
  private readonly players = new Map<string, number>();

  constructor(
    private readonly service: LocalService,
    private readonly botIds: readonly string[],
  ) {}

  private random(): number {
    this.state = (Math.imul(this.state, 1664525) + 1013904223) >>> 0;
    return this.state / 2 ** 32;
  }

  private nextChange(): { botId: string; change: Record<string, unknown> } {
    const botId = this.botIds[Math.floor(this.random() * this.botIds.length)] ?? '';
    const roll = this.random();
    if (roll < 0.6) {
      const players = Math.max(0, (this.players.get(botId) ?? 20) + (this.random() < 0.5 ? -1 : 1));
      this.players.set(botId, players);
      return { botId, change: { playerCount: players } };
    }
    if (roll < 0.85) return { botId, change: { state: states[Math.floor(this.random() * states.length)] ?? 'running' } };
    return { botId, change: { spawn: spawns[Math.floor(this.random() * spawns.length)] ?? 'alive' } };
  }

  async push(perSecond: number, durationMs: number): Promise<number> {
    const interval = 1_000 / perSecond;
    const start = performance.now();
    const pending = new Set<Promise<unknown>>();
    let sent = 0;
    await new Promise<void>((resolve) => {
      const tick = () => {
        const elapsed = performance.now() - start;
        while (sent < Math.floor(elapsed / interval) + 1 && elapsed < durationMs) {
          const { botId, change } = this.nextChange();
          const request = this.service.control('POST', `/bots/${botId}`, change).finally(() => pending.delete(request));
          pending.add(request);
          sent++;
        }
        if (elapsed >= durationMs) resolve();
        else setTimeout(tick, Math.max(0, sent * interval - elapsed));
      };
      tick();
    });
    await Promise.all(pending);
    return sent;
  }
}

async function main(): Promise<void> {
  const port = await freePort();
  console.log(`building the UI for 127.0.0.1:${port} …`);
  const ui = await buildUi(`http://127.0.0.1:${port}`);
  const local = await LocalService.start(port, ui.dir, ['--fleet-size', String(botCount)]);
  const browser = await openBrowser();
  try {
    const operator = await Operator.signIn(local);
    console.log(`spreading ${botCount} bots over ${accountCount} customers …`);
    const botIds = await spreadFleet(operator, accountCount);
    const pusher = new DeltaPusher(local, botIds);
    const { page, context } = browser;
    page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await page.addInitScript((record) => sessionStorage.setItem('quillon.dev.session', record), JSON.stringify(operator.session));
    await page.goto(`${local.url}/#/admin/bots`);
    await page.locator('.page-status', { hasText: `of ${botIds.length} running.` }).waitFor({ timeout: 60_000 });
    await page.getByText('Live', { exact: true }).waitFor();
    if (!options['no-panel']) {
      await page.locator('[data-bot-id]').nth(3).click();
      await page.getByRole('region').waitFor();
    }
    const rows = await page.locator('[data-bot-id]').count();
    console.log(`${botIds.length} bots of ${accountCount} customers, ${rows} rows drawn near the view; ${rate} deltas a second for ${seconds} s`);

    const cdp = await context.newCDPSession(page);
    await pusher.push(rate, 2_000);
    const quiet = await traced(cdp, page, () => new Promise((resolve) => setTimeout(resolve, 3_000)));
    const measured: { figures: FrameFigures; sent: number }[] = [];
    for (let i = 0; i < runs; i++) {
      let sent = 0;
      const busy = await traced(cdp, page, async () => {
        sent = await pusher.push(rate, seconds * 1_000);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
      });
      measured.push({ figures: frameFigures(busy.events, busy.from, busy.to), sent });
    }
    report('quiet board (no deltas), for comparison', frameFigures(quiet.events, quiet.from, quiet.to));
    measured.forEach(({ figures, sent }, i) => report(`the operator board, ${botIds.length} bots, ${rate} deltas a second (run ${i + 1} of ${runs})`, figures, sent));
    console.log(`\n${tailLine(`the operator board, work per frame over all ${runs} runs`, measured.flatMap(({ figures }) => figures.perFrame), goal)}`);
    console.log(`load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
  } finally {
    await browser.close();
    await local.stop();
    await ui.remove();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
