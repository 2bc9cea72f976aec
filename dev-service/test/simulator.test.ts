import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createClock } from '../src/clock.ts';
import { DEMO, demoTokenHashes, loadDemoData, demoSignInsFor } from '../src/demo/demo-data.ts';
import { Fleet, type InstanceDelta } from '../src/fleet/fleet.ts';
import { createRandom } from '../src/random.ts';
import { FleetSimulator, RELAUNCH_AFTER_MS } from '../src/simulation/simulator.ts';
import { Store } from '../src/store.ts';

const START = Date.parse('2025-03-01T12:00:00Z');

/** A fleet on the demo data with a hand-driven clock; every delta it would send is kept. */
function simulatedFleet(seed: number, isBusy?: (botId: string) => boolean) {
  let now = START;
  const clock = createClock(() => now);
  const store = new Store();
  loadDemoData(store, now, demoTokenHashes(demoSignInsFor(1)));
  const sent: { at: number; accountId: string | null; message: { instances: Record<string, InstanceDelta> } }[] = [];
  const fleet = new Fleet(store, { publish: (accountId, message) => sent.push({ at: now, accountId, message: message as never }) }, clock);
  const simulator = new FleetSimulator(store, fleet, clock, createRandom(seed), isBusy);
  const runFor = (ms: number): void => {
    for (const end = now + ms; now < end; now += 1000) simulator.step();
  };
  return { store, sent, runFor };
}

const NEXT_STATES: Readonly<Record<string, readonly string[]>> = {
  queued: ['launching'],
  launching: ['joining'],
  joining: ['spawning'],
  spawning: ['running'],
  running: ['crashed'],
  crashed: ['queued'],
  stopping: ['stopped'],
  stopped: ['queued'],
  idle: ['queued'],
};

describe('fleet simulator', () => {
  test('the same seed gives the same run; another seed another one', () => {
    const first = simulatedFleet(42);
    const second = simulatedFleet(42);
    const other = simulatedFleet(43);
    for (const run of [first, second, other]) run.runFor(30 * 60 * 1000);
    assert.ok(first.sent.length > 50, `${first.sent.length} deltas in 30 minutes`);
    assert.deepEqual(first.sent, second.sent);
    assert.notDeepEqual(first.sent, other.sent);
  });

  test('a PC connects and disconnects as a whole: at every step the bots of one PC agree on it', () => {
    const run = simulatedFleet(7);
    const splits = new Set<string>();
    let disconnects = 0;
    for (let minute = 0; minute < 6 * 60; minute += 1) {
      run.runFor(60 * 1000);
      const byPc = new Map<string, Set<boolean>>();
      for (const bot of run.store.bots.values()) byPc.set(bot.machine, (byPc.get(bot.machine) ?? new Set()).add(bot.online));
      for (const [pc, flags] of byPc) if (flags.size > 1) splits.add(pc);
      disconnects += [...run.store.bots.values()].filter((bot) => !bot.online).length;
    }
    assert.ok(disconnects > 0, 'some PC went offline in 6 hours');
    assert.deepEqual([...splits], []);
  });

  test('moves bots only along the way real bots go, and relaunches a crash after 3 minutes', () => {
    const run = simulatedFleet(5);
    const lastState = new Map([...run.store.bots.values()].map((bot) => [bot.id, { state: bot.state, at: bot.lastStateAt ?? 0 }]));
    let crashes = 0;
    run.runFor(6 * 60 * 60 * 1000);
    for (const { at, message } of run.sent) {
      for (const [id, delta] of Object.entries(message.instances)) {
        const state = delta.sections?.instance?.state;
        if (typeof state !== 'string') continue;
        const previous = lastState.get(id);
        assert.ok(previous, id);
        assert.ok(NEXT_STATES[previous.state]?.includes(state), `${id}: ${previous.state} -> ${state}`);
        if (previous.state === 'crashed') assert.ok(at - previous.at >= RELAUNCH_AFTER_MS, `${id} relaunched too soon`);
        if (state === 'crashed') crashes += 1;
        lastState.set(id, { state, at });
      }
    }
    assert.ok(crashes > 0, 'six hours see some crashes');
  });

  test('keeps a pending start until its time, and leaves bots alone that should not run', () => {
    const run = simulatedFleet(9);
    const startDeltas = () => run.sent.filter(({ message }) => message.instances[DEMO.bots.startingSoon]?.sections?.instance?.state);
    run.runFor(44_000);
    assert.equal(startDeltas().length, 0, 'not before its start time (45 s)');
    run.runFor(60_000);
    assert.equal(startDeltas()[0]?.message.instances[DEMO.bots.startingSoon]?.sections?.instance?.state, 'queued');
    assert.equal(run.store.bots.get(DEMO.bots.startingSoon)?.startsAt, null);

    run.runFor(2 * 60 * 60 * 1000);
    for (const id of [DEMO.bots.stopped, DEMO.bots.idle, DEMO.bots.pool, DEMO.bots.planEnded, DEMO.bots.closedKeep]) {
      const moved = run.sent.some(({ message }) => message.instances[id]?.sections?.instance?.state !== undefined);
      assert.equal(moved, false, `${id} stays where it is`);
    }
  });

  test('crashes count into the bot and the account figures and show in the activity', () => {
    const run = simulatedFleet(5);
    const account = run.store.accounts.get(DEMO.accounts.main);
    const before = [...run.store.botsOf(DEMO.accounts.main)].reduce((sum, bot) => sum + bot.crashes24h, 0);
    const hourlyBefore = account?.crashesHourly.at(-1) ?? 0;
    run.runFor(6 * 60 * 60 * 1000);
    const crashes = run.sent.filter(
      ({ accountId, message }) =>
        accountId === DEMO.accounts.main &&
        Object.values(message.instances).some((delta) => delta.sections?.instance?.state === 'crashed'),
    ).length;
    const after = [...run.store.botsOf(DEMO.accounts.main)].reduce((sum, bot) => sum + bot.crashes24h, 0);
    assert.equal(after - before, crashes);
    assert.equal((account?.crashesHourly.at(-1) ?? 0) - hourlyBefore, crashes);
    const logged = run.store.activityOf(DEMO.accounts.main).filter((e) => e.kind === 'state' && e.detail === 'crashed' && e.at >= START);
    assert.ok(crashes > 0);
    assert.equal(logged.length, crashes);
  });

  test('leaves a bot alone while its PC carries out an order, but still connects that PC', () => {
    const busy = new Set<string>([DEMO.bots.running, DEMO.bots.offline]);
    const run = simulatedFleet(5, (botId) => busy.has(botId));
    run.runFor(60 * 60 * 1000);
    const changesOf = (id: string) => run.sent.flatMap(({ message }) => (message.instances[id] ? [message.instances[id]] : []));
    assert.deepEqual(changesOf(DEMO.bots.running), [], 'nothing moved the busy bot');
    assert.deepEqual(changesOf(DEMO.bots.offline), [{ online: true }], 'its PC came back, and nothing else');
    assert.ok(changesOf(DEMO.bots.busy).length > 0, 'other bots go on as before');
  });
});
