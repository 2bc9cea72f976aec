import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openLive } from './harness.ts';
import { startProgram } from './service-program.ts';

const SCRIPT = ['dev-service/src/main.ts', '--port', '0', '--test-mode'];

async function refused(url: string): Promise<boolean> {
  try {
    await fetch(url);
    return false;
  } catch {
    return true;
  }
}

async function openFeed(url: string) {
  const signIns = (await (await fetch(`${url}/__test/demo-sign-ins`)).json()) as { signIns: { username: string; token: string }[] };
  const anna = signIns.signIns.find((entry) => entry.username === 'anna');
  const answer = await fetch(`${url}/auth/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ username: 'anna', token: anna?.token }),
  });
  const { session } = (await answer.json()) as { session: string };
  const outcome = await openLive(url, ['quillon', `session.${session}`]);
  if (outcome.kind !== 'open') throw new Error(`live feed refused: ${outcome.status}`);
  return outcome.socket;
}

function within<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not happen within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Each test starts a program of its own, so they run side by side.
describe('stopping the service', { timeout: 60_000, concurrency: true }, () => {
  for (const signal of ['SIGTERM', 'SIGINT'] as const) {
    test(`${signal} closes the live feed and the port and exits 0`, async () => {
      const program = await startProgram(process.execPath, ['--import', 'tsx', ...SCRIPT]);
      try {
        const feed = await openFeed(program.url);
        program.child.kill(signal);
        assert.deepEqual(await within(program.ended, 5000, 'the exit'), { code: 0, signal: null });
        await within(feed.closed, 1000, 'the feed closing');
        assert.ok(await refused(program.url), 'the port is closed');
        assert.match(program.output(), new RegExp(`stopped \\(${signal}\\)`));
      } finally {
        program.child.kill('SIGKILL');
      }
    });
  }
});
