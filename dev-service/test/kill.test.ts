import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { DEMO } from '../src/demo/demo-data.ts';
import { startProgram } from './service-program.ts';

/** Starts the service as its own process on the database. */
function startOn(database: string) {
  return startProgram(process.execPath, ['--import', 'tsx', 'dev-service/src/main.ts', '--port', '0', '--test-mode', '--database', database]);
}

async function post(url: string, body: unknown, token?: string, method = 'POST'): Promise<Response> {
  return fetch(url, {
    method,
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
}

async function demoToken(url: string, username: string): Promise<string> {
  const answer = (await (await fetch(`${url}/__test/demo-sign-ins`)).json()) as { signIns: { username: string; token: string }[] };
  return answer.signIns.find((entry) => entry.username === username)?.token ?? '';
}

async function signIn(url: string, username: string): Promise<string> {
  const answer = await post(`${url}/auth/session`, { username, token: await demoToken(url, username) });
  assert.equal(answer.status, 200);
  return ((await answer.json()) as { session: string }).session;
}

/** Bots whose game is up: turning auto-join off and on again changes only the setting (and the activity). */
const TOGGLED = [DEMO.bots.running, DEMO.bots.busy, DEMO.bots.offline, DEMO.bots.queued, DEMO.bots.launching, DEMO.bots.joining];

interface Acknowledged {
  /** Per bot: the last auto-join value answered 2xx, and the one on its way when the service died. */
  readonly bots: Map<string, { acked: boolean | null; inFlight: boolean | null; count: number }>;
  /** Sessions whose sign-in was answered 200. */
  readonly sessions: string[];
}

/** Saves one after another on each chain until the service stops answering; records in `result` what was acknowledged. */
async function burst(url: string, token: string, stop: Promise<void>, result: Acknowledged): Promise<Acknowledged> {
  let stopped = false;
  void stop.then(() => (stopped = true));
  // A request cut off by the kill may fail just before the process's exit is seen.
  const cutOff = async (error: unknown): Promise<void> => {
    await Promise.race([stop, new Promise((resolve) => setTimeout(resolve, 2000))]);
    if (!stopped) throw error;
  };
  const chains = TOGGLED.map(async (botId) => {
    const entry = { acked: null as boolean | null, inFlight: null as boolean | null, count: 0 };
    result.bots.set(botId, entry);
    for (let i = 0; !stopped; i += 1) {
      const value = i % 2 === 1;
      entry.inFlight = value;
      try {
        const answer = await post(`${url}/account/bots/${botId}`, { autoJoin: value }, token, 'PATCH');
        if (answer.status !== 200) throw new Error(`PATCH answered ${answer.status}: ${await answer.text()}`);
        entry.acked = value;
        entry.count += 1;
      } catch (error) {
        await cutOff(error);
        return;
      }
    }
  });
  const signIns = (async () => {
    // Fewer than the sessions one user may hold, so every acknowledged one must still work.
    for (let i = 0; i < 15 && !stopped; i += 1) {
      try {
        result.sessions.push(await signIn(url, 'ben'));
      } catch (error) {
        await cutOff(error);
        return;
      }
    }
  })();
  await Promise.all([...chains, signIns]);
  return result;
}

describe('a service killed in the middle of saving', () => {
  test('keeps every save it acknowledged, and its database is intact', async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'dev-service-kill-'));
    const database = path.join(dir, 'store.db');
    try {
      const first = await startOn(database);
      const anna = await signIn(first.url, 'anna');
      const killed = new Promise<void>((resolve) => first.child.once('exit', () => resolve()));
      const progress: Acknowledged = { bots: new Map(), sessions: [] };
      const saving = burst(first.url, anna, killed, progress);
      saving.catch(() => undefined);
      // Kill once every chain has had saves acknowledged and a sign-in went through (however loaded the machine),
      // so that some saves are acknowledged and others on their way when the kill comes.
      const started = Date.now();
      const enough = () =>
        progress.bots.size === TOGGLED.length &&
        [...progress.bots.values()].every((entry) => entry.count >= 2) &&
        progress.sessions.length > 0;
      while (!enough() && Date.now() - started < 30_000) await new Promise((resolve) => setTimeout(resolve, 25));
      first.child.kill('SIGKILL');
      await killed;
      const acknowledged = await saving;
      const counts = [...acknowledged.bots.values()].map((entry) => entry.count);
      assert.ok(counts.every((count) => count >= 2), `every chain had saves acknowledged before the kill: ${counts.join(', ')}`);

      const db = new Database(database);
      try {
        assert.deepEqual(db.pragma('integrity_check', { simple: true }), 'ok');
        for (const [botId, { acked, inFlight }] of acknowledged.bots) {
          const row = db.prepare('SELECT auto_join FROM bots WHERE id = ?').get(botId) as { auto_join: number };
          const stored = row.auto_join === 1;
          // The save on its way may or may not have committed; never anything older than the last acknowledged.
          assert.ok(stored === acked || stored === inFlight, `${botId}: stored ${stored}, acknowledged ${acked}, in flight ${inFlight}`);
        }
      } finally {
        db.close();
      }

      const second = await startOn(database);
      try {
        const overview = (await (await fetch(`${second.url}/account/overview?limit=500`, { headers: { authorization: `Bearer ${anna}` } })).json()) as {
          bots: { id: string; autoJoin: boolean }[];
          activity: { botId: string; kind: string; by: string }[];
        };
        for (const [botId, { acked, inFlight }] of acknowledged.bots) {
          const bot = overview.bots.find((entry) => entry.id === botId);
          assert.ok(bot?.autoJoin === acked || bot?.autoJoin === inFlight, botId);
        }
        for (const token of acknowledged.sessions) {
          const answer = await fetch(`${second.url}/account/overview`, { headers: { authorization: `Bearer ${token}` } });
          assert.equal(answer.status, 200, 'an acknowledged sign-in outlives the kill');
        }
        assert.ok(acknowledged.sessions.length > 0);
      } finally {
        second.child.kill('SIGTERM');
        await new Promise((resolve) => second.child.once('exit', resolve));
      }
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  });
});
