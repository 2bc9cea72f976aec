// The self-update road in real host windows under Xvfb. The local service publishes a build
// signed with minisign; the harness stands at the probe builds' base URL, passes the download
// requests on to the service, and tells the probe page when to check and when to install.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { startService, type RunningService } from '../../dev-service/src/service.ts';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { closeWindow, waitForWindow } from './x11.ts';

const oldBuild = process.env.QUILLON_UPDATE_OLD;
const newBuild = process.env.QUILLON_UPDATE_NEW;
const keys = process.env.QUILLON_UPDATE_KEYS;
const port = 18941;
const base = `http://127.0.0.1:${port}`;

type Settled = { ok: boolean; value?: unknown; error?: string };
type Report = { step: string; result?: Settled; error?: string };

class ServiceFront {
  private reports: Report[] = [];
  private waiting: ((report: Report) => void)[] = [];
  private steps: string[] = [];
  private server: Server | undefined;
  private upstream: RunningService | undefined;
  /** How the manifest is answered: passed on to the service, or a misbehaving server. */
  manifestMode: 'forward' | 'trickle' | 'huge' = 'forward';
  readonly updatesDir = mkdtempSync(join(tmpdir(), 'quillon-updates-'));

  async start(): Promise<void> {
    this.upstream = await startService({ port: 0, testMode: true, updatesDir: this.updatesDir, report: () => {} });
    this.server = createServer((req, res) => {
      let body = '';
      req.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
      req.on('end', () => {
        const url = req.url ?? '';
        const cors = { 'access-control-allow-origin': 'quillon://app' };
        if (url === '/download/app/latest.json' && this.manifestMode !== 'forward') {
          // Two bytes a second, never finished; "huge" also announces 600 MB first.
          const length: Record<string, string> = this.manifestMode === 'huge' ? { 'content-length': '600000000' } : {};
          res.writeHead(200, { 'content-type': 'application/json', ...length });
          const timer = setInterval(() => res.write('  '), 1000);
          res.on('close', () => clearInterval(timer));
        } else if (url.startsWith('/download/')) {
          void this.forward(url, res.writeHead.bind(res), (bytes) => res.end(bytes));
        } else if (url === '/probe/report') {
          const report = JSON.parse(body) as Report;
          const waiter = this.waiting.shift();
          if (waiter) waiter(report);
          else this.reports.push(report);
          res.writeHead(204, cors).end();
        } else if (url === '/probe/next') {
          res.writeHead(200, cors).end(this.steps.shift() ?? 'idle');
        } else {
          res.writeHead(404, cors).end();
        }
      });
    });
    await new Promise<void>((resolve) => this.server!.listen(port, '127.0.0.1', resolve));
  }

  private async forward(
    url: string,
    head: (status: number, headers: Record<string, string>) => unknown,
    end: (bytes: Buffer) => void,
  ): Promise<void> {
    const answer = await fetch(`${this.upstream!.url}${url}`);
    const bytes = Buffer.from(await answer.arrayBuffer());
    head(answer.status, { 'content-type': answer.headers.get('content-type') ?? 'application/octet-stream', 'content-length': String(bytes.length) });
    end(bytes);
  }

  /** Publishes a manifest through the service's test control. */
  async publish(manifest: string): Promise<void> {
    const answer = await fetch(`${this.upstream!.url}/__test/update-manifest`, {
      method: 'PUT',
      headers: { 'content-type': 'application/json' },
      body: manifest,
    });
    assert.ok(answer.ok, `publishing the manifest: ${answer.status}`);
  }

  async stop(): Promise<void> {
    this.server?.close();
    await this.upstream?.close();
    rmSync(this.updatesDir, { recursive: true, force: true });
  }

  next(step: string): void {
    this.steps.push(step);
  }

  report(timeoutMs = 30_000): Promise<Report> {
    const queued = this.reports.shift();
    if (queued) return Promise.resolve(queued);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the probe page did not report in time')), timeoutMs);
      this.waiting.push((report) => {
        clearTimeout(timer);
        resolve(report);
      });
    });
  }
}

/** Signs like scripts/release.sh: the trusted comment names the version, which the host checks. */
function sign(file: string, key: string, version = '0.2.4'): string {
  const signature = `${file}.minisig`;
  execFileSync('minisign', ['-S', '-s', join(keys!, `${key}.key`), '-m', file, '-x', signature, '-t', `quillon ${version} linux-x86_64`]);
  return readFileSync(signature).toString('base64');
}

function manifest(version: string, signature: string): string {
  return JSON.stringify({
    version,
    notes: 'Better bots page',
    platforms: { 'linux-x86_64-executable': { url: `${base}/download/app/quillon-next`, signature } },
  });
}

describe('self-update in the host', { skip: (!oldBuild || !newBuild || !keys) && 'update builds not given' }, () => {
  const service = new ServiceFront();
  let dir: string;
  let running: ChildProcess | undefined;
  let installed: string;

  before(async () => {
    await service.start();
  });
  after(() => service.stop());
  afterEach(() => {
    service.manifestMode = 'forward';
    running?.kill('SIGKILL');
    // The new version is started by the old one, so it is no child of ours.
    try {
      execFileSync('pkill', ['-KILL', '-f', installed]);
    } catch {
      // nothing left running
    }
    rmSync(dir, { recursive: true, force: true });
  });

  async function startOld(): Promise<void> {
    dir = mkdtempSync(join(tmpdir(), 'quillon-update-'));
    installed = join(dir, 'quillon');
    copyFileSync(oldBuild!, installed);
    execFileSync('chmod', ['755', installed]);
    copyFileSync(newBuild!, join(service.updatesDir, 'quillon-next'));
    running = spawn(installed, [], { stdio: 'inherit', env: { ...process.env, NO_AT_BRIDGE: '1' } });
    assert.equal((await service.report()).step, 'started');
  }

  it('installs a newer signed build, which starts in place of the old one', async () => {
    await startOld();
    await service.publish(manifest('0.2.4', sign(join(service.updatesDir, 'quillon-next'), 'test')));
    service.next('check');
    assert.deepEqual((await service.report()).result, { ok: true, value: { version: '0.2.4', notes: 'Better bots page' } });

    const oldExited = new Promise<number | null>((resolve) => running!.once('exit', resolve));
    service.next('install');
    assert.equal(await oldExited, 0, 'the old version ends by itself');
    assert.ok(readFileSync(installed).equals(readFileSync(newBuild!)), 'the new build replaced the program file');

    // The old page may still hear its install succeed before the process ends; then the page of
    // the new version reports in and finds nothing newer than itself.
    let report = await service.report();
    if (report.step === 'install') {
      assert.deepEqual(report.result, { ok: true, value: null });
      report = await service.report();
    }
    assert.equal(report.step, 'started');
    service.next('check');
    assert.deepEqual((await service.report()).result, { ok: true, value: null });
  });

  it('refuses a build signed with another key and keeps the program', async () => {
    await startOld();
    await service.publish(manifest('0.2.4', sign(join(service.updatesDir, 'quillon-next'), 'other')));
    service.next('install');
    assert.deepEqual((await service.report()).result, { ok: false, error: 'the update was signed with another key' });
    assert.ok(readFileSync(installed).equals(readFileSync(oldBuild!)));
    assert.equal(running!.exitCode, null, 'still running');
  });

  it('reports "there\'s no newer version" when the manifest falls back between check and install', async () => {
    await startOld();
    const signature = sign(join(service.updatesDir, 'quillon-next'), 'test');
    await service.publish(manifest('0.2.4', signature));
    service.next('check');
    assert.equal((await service.report()).result?.ok, true);
    await service.publish(manifest('0.2.3', signature));
    service.next('install');
    assert.deepEqual((await service.report()).result, { ok: false, error: "there's no newer version" });
    assert.ok(readFileSync(installed).equals(readFileSync(oldBuild!)));
  });

  it('refuses a manifest announced larger than any manifest at once', async () => {
    await startOld();
    service.manifestMode = 'huge';
    service.next('check');
    assert.deepEqual((await service.report(5_000)).result, { ok: false, error: 'the update download is too large' });
  });

  it('closes at once while the update check hangs on a trickling server', async () => {
    await startOld();
    service.manifestMode = 'trickle';
    service.next('check');
    await new Promise((resolve) => setTimeout(resolve, 1500)); // the check is under way
    const exited = new Promise<number | null>((resolve) => running!.once('exit', resolve));
    closeWindow(await waitForWindow('Quillon', 5_000));
    let timer: NodeJS.Timeout | undefined;
    const late = new Promise<string>((resolve) => (timer = setTimeout(() => resolve('still running'), 5_000)));
    assert.equal(await Promise.race([exited, late]).finally(() => clearTimeout(timer)), 0);
  });
});
