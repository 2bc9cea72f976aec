// Shared pieces of the browser tests: a free port, the UI built for it, the local service in test mode, and
// headless Chromium.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const screenshotDir = path.join(tmpdir(), 'quillon-e2e-screens');

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

function run(command: string, args: string[], env: NodeJS.ProcessEnv): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: repoRoot, env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${args.join(' ')} failed:\n${output}`))));
  });
}

/** Builds the UI for a service at `baseUrl` into a new temporary folder. */
export async function buildUi(baseUrl: string): Promise<{ dir: string; remove(): Promise<void> }> {
  const dir = await mkdtemp(path.join(tmpdir(), 'quillon-ui-'));
  await run(process.execPath, [path.join(repoRoot, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'warn'], {
    ...process.env,
    QUILLON_SERVICE_BASE_URL: baseUrl,
    QUILLON_UI_OUT: dir,
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

export interface DemoSignIn {
  username: string;
  token: string;
  role: string;
}

/** The local service started as its own process, in test mode. */
export class LocalService {
  private constructor(
    private readonly child: ChildProcess,
    readonly url: string,
  ) {}

  /** `extraArgs`: further options of the service, e.g. `--fleet-size 1000` for a benchmark's large fleet. */
  static async start(port: number, uiDir: string, extraArgs: readonly string[] = []): Promise<LocalService> {
    const child = spawn(
      process.execPath,
      ['--import', 'tsx', 'dev-service/src/main.ts', '--port', String(port), '--ui-dir', uiDir, '--test-mode', ...extraArgs],
      { cwd: repoRoot, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let output = '';
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the local service did not start:\n${output}`)), 30_000);
      const onData = (chunk: Buffer) => {
        output += chunk.toString();
        if (output.includes('listening on')) {
          clearTimeout(timer);
          resolve();
        }
      };
      child.stdout?.on('data', onData);
      child.stderr?.on('data', onData);
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`the local service ended (${code}):\n${output}`));
      });
    });
    return new LocalService(child, `http://127.0.0.1:${port}`);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    await exited;
  }

  /** Calls the test-only control surface. */
  async control(method: 'GET' | 'POST', route: string, body?: unknown): Promise<unknown> {
    // Changes go as JSON (the service refuses anything else there), an empty object when there is nothing to say.
    const sent = method === 'POST' ? (body ?? {}) : body;
    const response = await fetch(`${this.url}/__test${route}`, {
      method,
      headers: sent === undefined ? {} : { 'content-type': 'application/json' },
      body: sent === undefined ? undefined : JSON.stringify(sent),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} /__test${route} failed (${response.status}): ${text}`);
    return text ? (JSON.parse(text) as unknown) : undefined;
  }

  async demoToken(username: string): Promise<string> {
    const answer = (await this.control('GET', '/demo-sign-ins')) as { signIns: DemoSignIn[] };
    const entry = answer.signIns.find((signIn) => signIn.username === username);
    if (!entry) throw new Error(`no demo user ${username}`);
    return entry.token;
  }

  /** Signs in over the service's own interface, for tests that need data the page does not show. */
  async sessionToken(username: string): Promise<string> {
    const response = await fetch(`${this.url}/auth/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ username, token: await this.demoToken(username) }),
    });
    const session = (await response.json()) as { session: string };
    return session.session;
  }
}

export interface Browser {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

/** Headless Debian Chromium at the window size the program opens with, quiet in the background. */
export const chromiumOptions = {
  executablePath: '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1280, height: 820 },
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ],
};

/** Headless Debian Chromium with a fresh profile, at the window size the program opens with. */
export async function openBrowser(): Promise<Browser> {
  const profile = await mkdtemp(path.join(tmpdir(), 'quillon-chromium-'));
  const context = await chromium.launchPersistentContext(profile, chromiumOptions);
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** Set by `run-all.ts`: one UI build, made for one port, that the suites share instead of building their own. */
export const sharedUiEnv = { port: 'QUILLON_E2E_PORT', dir: 'QUILLON_E2E_UI_DIR' } as const;

/**
 * A port for a suite's local service and the UI built for it: the shared build when the runner made one, else a
 * free port and a build of the suite's own (a file run alone).
 */
export async function suiteUi(): Promise<{ port: number; dir: string; remove(): Promise<void> }> {
  const port = Number(process.env[sharedUiEnv.port]);
  const dir = process.env[sharedUiEnv.dir];
  if (dir && Number.isInteger(port) && port > 0) return { port, dir, remove: async () => undefined };
  const own = await freePort();
  return { port: own, ...(await buildUi(`http://127.0.0.1:${own}`)) };
}

export interface LocalStack {
  readonly service: LocalService;
  /** The current test's browser. */
  readonly browser: Browser;
}

/**
 * A suite's setting, for use inside `describe`: the UI (`suiteUi`), the local service on its port, and a
 * fresh browser for each test; with `reset`, the service's data also starts over before each test. Read the fields
 * inside hooks and tests only.
 */
export function localStack({ reset = false }: { reset?: boolean } = {}): LocalStack {
  let service: LocalService | undefined;
  let ui: Awaited<ReturnType<typeof suiteUi>> | undefined;
  let browser: Browser | undefined;

  before(async () => {
    ui = await suiteUi();
    service = await LocalService.start(ui.port, ui.dir);
    await mkdir(screenshotDir, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await service?.stop();
    await ui?.remove();
  });

  beforeEach(async () => {
    await browser?.close();
    if (reset) await service?.control('POST', '/reset');
    browser = await openBrowser();
  });

  return {
    get service() {
      if (!service) throw new Error('the local service starts in the suite\'s before hook');
      return service;
    },
    get browser() {
      if (!browser) throw new Error('each test gets its browser in a beforeEach hook');
      return browser;
    },
  };
}

/** Fills the sign-in form and submits it. */
export async function signIn(page: Page, username: string, token: string, remember = false): Promise<void> {
  await page.getByLabel('Username').fill(username);
  await page.getByLabel('Token').fill(token);
  const box = page.getByRole('checkbox', { name: 'Remember me on this computer' });
  if ((await box.isChecked()) !== remember) await box.click();
  await page.getByRole('button', { name: 'Sign in' }).click();
}

/** The program's sign-in heading (not the start document's drawn copy, which shows before the program has run). */
export const signInHeading = (page: Page) => page.locator('#root').getByRole('heading', { name: 'Sign in' });

/** The main navigation of the frame. */
export const mainNavigation = (page: Page) => page.getByRole('navigation', { name: 'Main' });

/** The group labels of the main navigation, in display order. */
export async function navigationGroups(page: Page): Promise<string[]> {
  return mainNavigation(page).locator('.nav-group-label').allTextContents();
}

/** The fleet's Bots entry (its accessible name starts with "Bots" and goes on with its count or badge). */
export const botsEntry = (page: Page) => mainNavigation(page).getByRole('link', { name: /^Bots/ });

/** How many bots the Bots entry says need attention (0 without a badge). */
export async function botsNeedingAttention(page: Page): Promise<number> {
  const badge = botsEntry(page).locator('.nav-alert');
  if ((await badge.count()) === 0) return 0;
  const title = (await badge.getAttribute('title')) ?? '';
  return Number(/^(\d+) need attention$/.exec(title)?.[1] ?? NaN);
}

/** Waits until the Bots entry's badge reads `count` need attention. */
export async function waitForAttention(page: Page, count: number, timeout = 10_000): Promise<void> {
  await botsEntry(page).locator(`.nav-alert[title="${count} need attention"]`).waitFor({ timeout });
}
