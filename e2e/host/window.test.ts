// The real host executable under Xvfb: window title and minimum size, the start document's
// policy as the page feels it, and command bridge round trips from the page.
// Run inside an X display and a D-Bus session with an unlocked keyring (see the test command).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  closeWindow,
  pixelColour,
  resizeWindow,
  rightClick,
  screenshot,
  visibleWindowCount,
  waitForWindow,
  windowSize,
  windowTitle,
} from './x11.ts';

const probeHost = process.env.QUILLON_WINDOW_TEST_HOST;
const realHost = process.env.QUILLON_HOST;
const servicePort = 18931;
const outsidePort = 18932;
const shots = process.env.QUILLON_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), 'quillon-window-'));

type Settled = { ok: boolean; value?: unknown; error?: string };
type ProbeResults = Record<string, unknown> & { violations: string[]; parallel: Settled[] };

function listen(port: number, onRequest: (path: string, body: string) => string): Promise<Server> {
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
    req.on('end', () => {
      res.writeHead(200, { 'access-control-allow-origin': 'quillon://app', 'content-type': 'text/plain' });
      res.end(onRequest(req.url ?? '', body));
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

function start(executable: string): ChildProcess {
  // No arguments: the program takes none.
  return spawn(executable, [], { stdio: ['ignore', 'inherit', 'inherit'], env: { ...process.env, HOSTNAME: '', NO_AT_BRIDGE: '1' } });
}

async function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await exited;
}

describe('host window with the probe page', { skip: !probeHost && 'QUILLON_WINDOW_TEST_HOST not set' }, () => {
  let child: ChildProcess | undefined;
  let service: Server;
  let outside: Server;
  const outsideHits: string[] = [];
  let results: ProbeResults;
  let windowId: string;
  let navigationReport: Promise<Record<string, unknown>>;

  before(async () => {
    let deliver: (value: ProbeResults) => void = () => {};
    const delivered = new Promise<ProbeResults>((resolve) => (deliver = resolve));
    let deliverNavigation: (value: Record<string, unknown>) => void = () => {};
    navigationReport = new Promise((resolve) => (deliverNavigation = resolve));
    service = await listen(servicePort, (path, body) => {
      if (path === '/results') deliver(JSON.parse(body) as ProbeResults);
      if (path === '/navigation') deliverNavigation(JSON.parse(body) as Record<string, unknown>);
      return 'inside';
    });
    outside = await listen(outsidePort, (path) => {
      outsideHits.push(path);
      return 'outside';
    });
    child = start(probeHost!);
    windowId = await waitForWindow('Quillon', 20_000);
    let timer: NodeJS.Timeout | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error('probe page never reported')), 30_000);
    });
    results = await Promise.race([delivered, timeout]).finally(() => clearTimeout(timer));
  });

  after(async () => {
    await stop(child);
    service?.close();
    outside?.close();
  });

  it('runs the page with the host flag and without crashing', () => {
    assert.equal(results.crashed, undefined);
    assert.equal(results.hostFlag, true);
  });

  it('serves the start document with its policy: no eval, no other origins, the archive and the service allowed', () => {
    assert.match(String(results.eval), /^blocked/);
    assert.deepEqual(results.archiveFetch, { ok: true, value: { from: 'archive' } });
    assert.match(String((results.missingPath as Settled).value), /probe running/); // unknown path: start document
    assert.deepEqual(results.serviceFetch, { ok: true, value: 'inside' });
    assert.equal((results.outsideFetch as Settled).ok, false);
    assert.deepEqual(outsideHits, []);
    assert.ok(results.violations.includes('connect-src'), `violations: ${results.violations.join(', ')}`);
  });

  it('answers bridge commands from the page', () => {
    const name = results.computerName as Settled;
    assert.equal(name.ok, true);
    assert.ok(typeof name.value === 'string' && name.value.length > 0, 'the system host name stands in');
    assert.deepEqual(results.secretSet, { ok: true, value: null });
    assert.deepEqual(results.secretGet, { ok: true, value: 'round trip 🦖 ü' });
    assert.deepEqual(results.secretDelete, { ok: true, value: null });
    assert.deepEqual(results.secretAfterDelete, { ok: true, value: null });
    assert.deepEqual(results.unknownSecret, { ok: false, error: 'unknown secret token' });
    assert.deepEqual(results.unknownCommand, { ok: false, error: 'unknown command format_disk' });
    assert.deepEqual(results.badArguments, { ok: false, error: 'the arguments of secret_get must be a JSON object' });
    assert.equal(results.parallel.length, 2);
    assert.ok(results.parallel.every((r) => r.ok));
  });

  it('keeps the window on the app origin whatever the page script tries', async () => {
    let timer: NodeJS.Timeout | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error('the probe page never reported after its navigation attempts')), 20_000);
    });
    const navigation = await Promise.race([navigationReport, timeout]).finally(() => clearTimeout(timer));
    assert.equal(navigation.crashed, undefined);
    assert.equal(navigation.stayedAt, 'quillon://app/index.html');
    assert.equal(navigation.windowOpened, false);
    assert.deepEqual((navigation.bridgeStillAnswers as Settled).ok, true);
    assert.deepEqual(outsideHits.filter((path) => path.startsWith('/nav-')), [], 'no request reached the other origin');
  });

  it('shows no page menu (Back, Forward, Stop, Reload) on a right click, but keeps copy and paste in text fields', async () => {
    const settle = () => new Promise((resolve) => setTimeout(resolve, 700));
    const before = visibleWindowCount();
    rightClick(windowId, 600, 500); // the page, outside any field
    await settle();
    const onPage = visibleWindowCount();
    if (onPage > before) screenshot(windowId, join(shots, 'context-menu-page.png'));
    assert.equal(onPage, before, 'a menu opened over the page');

    rightClick(windowId, 60, 210); // the probe page's text field
    await settle();
    const onField = visibleWindowCount();
    execFileSync('xdotool', ['key', 'Escape']);
    await settle();
    assert.ok(onField > before, 'no editing menu in the text field');
  });

  it('keeps its own title when the page changes the document title', () => {
    assert.equal(results.documentTitle, 'Changed by the page');
    assert.equal(windowTitle(windowId), 'Quillon');
  });

  it('opens at 1280 x 820 and refuses to shrink below 1024 x 680', async () => {
    assert.deepEqual(windowSize(windowId), { width: 1280, height: 820 });
    resizeWindow(windowId, 600, 400);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const size = windowSize(windowId);
    assert.ok(size.width >= 1024 && size.height >= 680, `shrunk to ${size.width} x ${size.height}`);
  });
});

describe('host window with the real UI', { skip: (!realHost || !process.env.QUILLON_CLOSE_WINDOW) && 'QUILLON_HOST not set' }, () => {
  it('opens the window on the start document and ends when the window closes', async () => {
    const child = start(realHost!);
    try {
      const id = await waitForWindow('Quillon', 20_000);
      // From its first frame the window is dark like the theme, never a light grey or white.
      const first = pixelColour(id, 640, 410);
      const dark = (colour: string) => [1, 3, 5].every((i) => parseInt(colour.slice(i, i + 2), 16) < 0x40);
      assert.ok(dark(first), `the window first showed ${first}`);
      await new Promise((resolve) => setTimeout(resolve, 2000)); // let the page draw
      screenshot(id, join(shots, 'host-window.png'));
      assert.equal(windowTitle(id), 'Quillon');
      const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
      closeWindow(id);
      assert.equal(await exited, 0);
    } finally {
      await stop(child);
    }
  });
});
