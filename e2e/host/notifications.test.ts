// The real host under Xvfb with the real UI, signed in against the local service in test mode, and a stand-in for
// the desktop's notification service on the private session bus: a bot that crashes shows one notification with
// its server and the vocabulary's words, and a click on it brings up that bot on the bots page.
// Run inside an X display and a private D-Bus session (see the test command).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, type ChildProcessByStdio } from 'node:child_process';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { Readable, Writable } from 'node:stream';
import { LocalService, repoRoot } from '../browser/harness.ts';
import { screenshot, waitForWindow } from './x11.ts';

const host = process.env.QUILLON_HOST;
// The local service stands in where the program was built to look for its service.
const serviceBase = new URL(process.env.QUILLON_SERVICE_BASE_URL ?? 'http://127.0.0.1:8080');
const servicePort = Number(serviceBase.port || 80);
const uiDist = process.env.QUILLON_UI_DIST ?? join(repoRoot, 'build/ui-dist');
const shots = process.env.QUILLON_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), 'quillon-notify-'));

interface Shown {
  id: number;
  app: string;
  summary: string;
  body: string;
  actions: string[];
  desktopEntry: string;
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The stand-in notification service: what it was asked to show, and a way to click a notice. */
class FakeNotifications {
  readonly shown: Shown[] = [];
  private readonly waiting: (() => void)[] = [];

  private constructor(private readonly child: ChildProcessByStdio<Writable, Readable, null>) {}

  static async start(): Promise<FakeNotifications> {
    const child = spawn('/usr/bin/python3', [join(repoRoot, 'e2e/host/fake-notifications.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
    const service = new FakeNotifications(child);
    const ready = new Promise<void>((resolve, reject) => {
      child.once('exit', (code) => reject(new Error(`the notification stand-in ended (${code})`)));
      createInterface({ input: child.stdout }).on('line', (line) => {
        const entry = JSON.parse(line) as Shown & { ready?: boolean };
        if (entry.ready) resolve();
        else service.shown.push(entry);
        for (const wake of service.waiting.splice(0)) wake();
      });
    });
    await ready;
    return service;
  }

  async waitFor(count: number, timeoutMs: number): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (this.shown.length < count) {
      if (Date.now() > deadline) throw new Error(`${this.shown.length} notifications shown, waited for ${count}`);
      await Promise.race([new Promise<void>((resolve) => this.waiting.push(resolve)), pause(200)]);
    }
  }

  click(notice: Shown): void {
    this.child.stdin.write(`invoke ${notice.id} default\n`);
  }

  stop(): void {
    this.child.stdin.end();
    this.child.kill('SIGTERM');
  }
}

/** How many pixels of the region differ between two screenshots. */
function differingPixels(a: string, b: string, region: string): number {
  try {
    execFileSync('compare', ['-metric', 'AE', '-extract', region, a, b, 'null:'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return 0;
  } catch (failure) {
    // compare exits 1 when the images differ and prints the count on standard error.
    const text = String((failure as { stderr?: string }).stderr ?? '');
    const count = Number(/^[\d.e+]+/.exec(text.trim())?.[0]);
    if (Number.isNaN(count)) throw failure;
    return count;
  }
}

const skip = !host ? 'QUILLON_HOST not set' : serviceBase.hostname !== '127.0.0.1' ? 'the program was built for a service elsewhere' : false;

describe('desktop notifications in the real window', { skip }, () => {
  let notifications: FakeNotifications;
  let service: LocalService;
  let child: ReturnType<typeof spawn> | undefined;
  let windowId: string;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    notifications = await FakeNotifications.start();
    service = await LocalService.start(servicePort, uiDist);
    child = spawn(host!, [], { stdio: ['ignore', 'inherit', 'inherit'], env: { ...process.env, NO_AT_BRIDGE: '1' } });
    windowId = await waitForWindow('Quillon', 20_000);
  });

  after(async () => {
    if (child && child.exitCode === null) {
      const exited = new Promise((resolve) => child?.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    await service?.stop();
    notifications?.stop();
  });

  it('shows a crashed bot of the signed-in owner once, and a click opens it on the bots page', async () => {
    // Sign in as the demo owner through the window's own form (the user name field has the focus).
    await pause(3_000);
    const token = await service.demoToken('anna');
    execFileSync('xdotool', ['windowfocus', '--sync', windowId]);
    execFileSync('xdotool', ['type', '--delay', '20', 'anna']);
    execFileSync('xdotool', ['key', 'Tab']);
    execFileSync('xdotool', ['type', '--delay', '5', token]);
    execFileSync('xdotool', ['key', 'Return']);

    // A running bot of the account, from the service's own answer.
    const session = await service.sessionToken('anna');
    const overview = (await (await fetch(`${service.url}/account/overview`, { headers: { authorization: `Bearer ${session}` } })).json()) as {
      bots: { id: string; serverId: string | null; state: string; online: boolean }[];
      servers: { id: string; name: string }[];
    };
    const bot = overview.bots.find((candidate) => candidate.state === 'running' && candidate.online && candidate.serverId !== null);
    assert.ok(bot, 'the demo account has a running bot');
    const server = overview.servers.find((candidate) => candidate.id === bot.serverId);

    // The bots page has drawn and the live feed is in: what is wrong now is the starting point.
    await pause(6_000);
    assert.equal(notifications.shown.length, 0, 'nothing is news at sign-in');
    await service.control('POST', `/bots/${bot.id}`, { state: 'crashed' });
    await notifications.waitFor(1, 15_000);
    const notice = notifications.shown[0]!;
    assert.equal(notice.summary, server?.name);
    assert.equal(notice.body, `Bot ${bot.id.slice(-6)} crashed.`);
    assert.ok(notice.actions.includes('default'), `actions: ${notice.actions.join(', ')}`);
    assert.equal(notice.desktopEntry, 'com.fenwarden.desktop');

    // Still crashed: no second notice.
    await service.control('POST', `/bots/${bot.id}`, { state: 'crashed', detail: 'Still down' });
    await pause(3_000);
    assert.equal(notifications.shown.length, 1);

    const before = join(shots, 'notification-before-click.png');
    const after = join(shots, 'notification-opened-bot.png');
    screenshot(windowId, before);
    notifications.click(notice);
    await pause(2_500);
    screenshot(windowId, after);
    // The bot's side panel takes the right of the content area (the window is wider than 1180 px).
    const changed = differingPixels(before, after, '300x560+960+120');
    assert.ok(changed > 300 * 560 * 0.1, `only ${changed} pixels changed where the bot's panel opens`);
  });
});
