import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { TestService } from './harness.ts';

let workDir: string;
let uiDir: string;
let service: TestService;

const SECRET = 'top secret outside the ui folder';

before(async () => {
  workDir = await mkdtemp(path.join(tmpdir(), 'dev-service-http-'));
  uiDir = path.join(workDir, 'ui');
  await mkdir(path.join(uiDir, 'assets'), { recursive: true });
  await writeFile(path.join(uiDir, 'index.html'), '<!doctype html><title>app</title>');
  await writeFile(path.join(uiDir, 'assets', 'index-abc.js'), 'console.log(1)');
  await writeFile(path.join(uiDir, 'assets', 'index-abc.css'), 'body{}');
  await writeFile(path.join(workDir, 'secret.txt'), SECRET);
  await symlink(path.join(workDir, 'secret.txt'), path.join(uiDir, 'assets', 'link.txt'));
  service = await TestService.start({ uiDir });
});
after(async () => {
  await service.close();
  await rm(workDir, { recursive: true, force: true });
});

describe('CORS', () => {
  test('only the host app origin and the service\'s own origins get CORS headers', async () => {
    const port = service.service.port;
    const cases = [
      { origin: 'quillon://app', allowed: true },
      { origin: `http://127.0.0.1:${port}`, allowed: true },
      { origin: `http://localhost:${port}`, allowed: true },
      { origin: 'https://evil.example', allowed: false },
      { origin: `http://127.0.0.1:${port + 1}`, allowed: false },
      { origin: 'quillon://app.evil', allowed: false },
      { origin: 'null', allowed: false },
    ];
    for (const want of cases) {
      const preflight = await service.call('OPTIONS', '/account/overview', {
        headers: {
          origin: want.origin,
          'access-control-request-method': 'GET',
          'access-control-request-headers': 'authorization, content-type',
        },
      });
      assert.equal(preflight.status, 204, want.origin);
      const answer = await service.call('POST', '/auth/session', {
        headers: { origin: want.origin },
        body: { username: 'nobody', token: 'x' },
      });
      if (want.allowed) {
        assert.equal(preflight.headers.get('access-control-allow-origin'), want.origin);
        assert.match(preflight.headers.get('access-control-allow-headers') ?? '', /authorization/);
        assert.match(preflight.headers.get('access-control-allow-headers') ?? '', /content-type/);
        assert.match(preflight.headers.get('access-control-allow-methods') ?? '', /PATCH/);
        assert.equal(answer.headers.get('access-control-allow-origin'), want.origin, 'errors too');
        assert.equal(answer.headers.get('access-control-expose-headers'), 'retry-after', 'a paced sign-in can be read');
      } else {
        assert.equal(preflight.headers.get('access-control-allow-origin'), null, want.origin);
        assert.equal(preflight.headers.get('access-control-allow-headers'), null, want.origin);
        assert.equal(answer.headers.get('access-control-allow-origin'), null, want.origin);
      }
    }
  });
});

describe('serving the UI', () => {
  test('serves files with their content types and falls back to index.html', async () => {
    const cases = [
      { path: '/', type: 'text/html; charset=utf-8', text: '<!doctype html><title>app</title>' },
      { path: '/assets/index-abc.js', type: 'text/javascript; charset=utf-8', text: 'console.log(1)' },
      { path: '/assets/index-abc.css', type: 'text/css; charset=utf-8', text: 'body{}' },
      { path: '/bots', type: 'text/html; charset=utf-8', text: '<!doctype html><title>app</title>' },
    ];
    for (const want of cases) {
      const answer = await service.rawGet(want.path);
      assert.deepEqual(answer, { status: 200, type: want.type, text: want.text }, want.path);
    }
  });

  test('never serves anything outside the UI folder', async () => {
    for (const attempt of [
      '/../secret.txt',
      '/%2e%2e/secret.txt',
      '/assets/%2e%2e/%2e%2e/secret.txt',
      '/..%2fsecret.txt',
      '/%2e%2e%2f%2e%2e%2fsecret.txt',
      '/assets/link.txt',
      `/${encodeURIComponent(path.join(workDir, 'secret.txt'))}`,
      '/assets/..%5c..%5csecret.txt',
    ]) {
      const answer = await service.rawGet(attempt);
      assert.ok(!answer.text.includes(SECRET), attempt);
    }
    const bad = await service.rawGet('/%E0%A4%A');
    assert.equal(bad.status, 400);
  });

  test('says the UI is not built yet when its folder is missing', async () => {
    const bare = await TestService.start({ uiDir: path.join(workDir, 'missing') });
    try {
      const answer = await bare.rawGet('/');
      assert.equal(answer.status, 200);
      assert.match(answer.type, /^text\/plain/);
      assert.match(answer.text, /not built yet/);
    } finally {
      await bare.close();
    }
  });
});

describe('test mode', () => {
  test('the control surface exists only in test mode', async () => {
    const normal = await TestService.start({ testMode: false, uiDir });
    try {
      const answer = await normal.call('GET', '/__test/sign-ins');
      assert.equal(answer.status, 404);
      assert.equal((await normal.call('POST', '/__test/reset', { body: {} })).status, 404);
    } finally {
      await normal.close();
    }
  });
});
