import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isPlainFileName } from '../src/updates.ts';
import { TestService } from './harness.ts';

const SECRET = 'secret next to the updates folder';
const BUILD = 'quillon-0.2.4-linux-x86_64';
const MANIFEST = `${JSON.stringify({
  version: '0.2.4',
  notes: null,
  platforms: { 'linux-x86_64-executable': { url: `http://127.0.0.1:8080/download/app/${BUILD}`, signature: 'c2ln' } },
}, null, 2)}\n`;

let workDir: string;
let updatesDir: string;
let build: Buffer;
let service: TestService;

before(async () => {
  // Laid out as scripts/release.sh leaves it, plus what must never be served.
  workDir = await mkdtemp(path.join(tmpdir(), 'dev-service-updates-'));
  updatesDir = path.join(workDir, 'release');
  await mkdir(path.join(updatesDir, 'nested'), { recursive: true });
  build = randomBytes(300 * 1024);
  await writeFile(path.join(updatesDir, BUILD), build);
  await writeFile(path.join(updatesDir, `${BUILD}.minisig`), 'untrusted comment: signature\nRW...\n');
  await writeFile(path.join(updatesDir, 'latest.json'), MANIFEST);
  await writeFile(path.join(updatesDir, '.hidden'), SECRET);
  await writeFile(path.join(updatesDir, 'nested', 'inner'), SECRET);
  await writeFile(path.join(workDir, 'secret.txt'), SECRET);
  await symlink(path.join(workDir, 'secret.txt'), path.join(updatesDir, 'leads-out'));
  service = await TestService.start({ updatesDir });
});
after(async () => {
  await service.close();
  await rm(workDir, { recursive: true, force: true });
});

describe('update downloads', () => {
  test('the manifest and a build are served without a session, with their type and length', async () => {
    const manifest = await fetch(`${service.url}/download/app/latest.json`);
    assert.equal(manifest.status, 200);
    assert.equal(manifest.headers.get('content-type'), 'application/json');
    assert.equal(await manifest.text(), MANIFEST);

    const file = await fetch(`${service.url}/download/app/${BUILD}`);
    assert.equal(file.status, 200);
    assert.equal(file.headers.get('content-type'), 'application/octet-stream');
    assert.equal(file.headers.get('content-length'), String(build.length));
    assert.ok(Buffer.from(await file.arrayBuffer()).equals(build));

    const signature = await fetch(`${service.url}/download/app/${BUILD}.minisig`);
    assert.equal(signature.status, 200);
    assert.match(await signature.text(), /^untrusted comment/);
  });

  test('a file published while the service runs is served at once; a missing one is 404 with an error text', async () => {
    const missing = await service.call('GET', '/download/app/quillon-9.9.9-linux-x86_64');
    assert.equal(missing.status, 404);
    assert.match((missing.json as { error: string }).error, /no published file/);
    await writeFile(path.join(updatesDir, 'quillon-9.9.9-linux-x86_64'), 'new build');
    const found = await service.call('GET', '/download/app/quillon-9.9.9-linux-x86_64');
    assert.equal(found.status, 200);
    assert.equal(found.text, 'new build');
  });

  test('nothing outside the folder, no hidden file and no folder is ever served', async () => {
    const paths = [
      '/download/app/..%2Fsecret.txt',
      '/download/app/%2e%2e%2Fsecret.txt',
      '/download/app/..%5Csecret.txt',
      '/download/app/../secret.txt',
      '/download/app/%2e%2e/secret.txt',
      '/download/app/..',
      '/download/app/.hidden',
      '/download/app/%2Ehidden',
      '/download/app/leads-out',
      '/download/app/nested',
      '/download/app/nested%2Finner',
      '/download/app/nested/inner',
      '/download/app/%2Fetc%2Fpasswd',
      '/download/app/latest.json%00',
      '/download/app/%E0%A4%A',
      '/download/secret.txt',
    ];
    for (const requestPath of paths) {
      const answer = await service.rawGet(requestPath);
      assert.ok(answer.status === 404 || answer.status === 400, `${requestPath}: ${answer.status}`);
      assert.match(answer.type, /^application\/json/, requestPath);
      assert.ok(!answer.text.includes(SECRET), `${requestPath} leaked the file`);
    }
  });

  test('plain names are file names only', () => {
    const cases: [string, boolean][] = [
      [BUILD, true],
      [`${BUILD}.minisig`, true],
      ['quillon-1.0.0-rc.1+build.5-linux-x86_64', true],
      ['latest.json', true],
      ['', false],
      ['.', false],
      ['..', false],
      ['a..b', false],
      ['.hidden', false],
      ['a/b', false],
      ['a\\b', false],
      ['a\0b', false],
      ['name with space', false],
      ['x'.repeat(201), false],
    ];
    for (const [name, plain] of cases) assert.equal(isPlainFileName(name), plain, JSON.stringify(name));
  });

  test('test mode can swap the manifest between check and install, and go back to the file', async () => {
    const older = '{"version":"0.2.3","platforms":{}}';
    const put = await fetch(`${service.url}/__test/update-manifest`, {
      method: 'PUT',
      headers: { 'content-type': 'application/json' },
      body: older,
    });
    assert.equal(put.status, 204);
    const swapped = await service.call('GET', '/download/app/latest.json');
    assert.equal(swapped.text, older);
    assert.equal(swapped.headers.get('content-type'), 'application/json');
    assert.equal(swapped.headers.get('cache-control'), 'no-store', 'the host must see the swap at once');

    const broken = await service.call('PUT', '/__test/update-manifest', { rawBody: '{"version":', headers: { 'content-type': 'application/json' } });
    assert.equal(broken.status, 204, 'a broken manifest can be offered too');
    assert.equal((await service.call('GET', '/download/app/latest.json')).text, '{"version":');

    const notJson = await service.call('PUT', '/__test/update-manifest', { rawBody: 'x', headers: { 'content-type': 'text/plain' } });
    assert.equal(notJson.status, 415);

    assert.equal((await service.call('DELETE', '/__test/update-manifest')).status, 204);
    assert.equal((await service.call('GET', '/download/app/latest.json')).text, MANIFEST);

    await service.call('PUT', '/__test/update-manifest', { rawBody: older, headers: { 'content-type': 'application/json' } });
    await service.control('/reset');
    assert.equal((await service.call('GET', '/download/app/latest.json')).text, MANIFEST, 'a reset goes back to the file');
  });
});

describe('update downloads without a folder, outside test mode', () => {
  test('every download answers 404 and the manifest cannot be swapped', async () => {
    const plain = await TestService.start({ testMode: false });
    try {
      for (const name of ['latest.json', BUILD]) {
        const answer = await plain.call('GET', `/download/app/${name}`);
        assert.equal(answer.status, 404, name);
        assert.equal((answer.json as { error: string }).error, 'No updates are published here.');
      }
      const put = await plain.call('PUT', '/__test/update-manifest', { body: { version: '9.9.9' } });
      assert.equal(put.status, 404);
    } finally {
      await plain.close();
    }
  });
});
