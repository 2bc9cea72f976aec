import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { asideOfChanges, WriteGate } from '../src/store/write-gate.ts';

/** A promise with its resolve, to end a change or a rest when the test says. */
function later(): { promise: Promise<void>; resolve: () => void } {
  let resolve = (): void => undefined;
  const promise = new Promise<void>((done) => (resolve = done));
  return { promise, resolve };
}

describe('the write gate', () => {
  test('a hold starts once the change under way ended, and a change that came meanwhile waits for the hold', async () => {
    const gate = new WriteGate(60_000);
    const order: string[] = [];
    const first = later();
    const underWay = gate.during(async () => {
      await first.promise;
      order.push('change under way ended');
    });
    const release = later();
    const held = gate.hold(async () => {
      order.push('hold started');
      await release.promise;
      order.push('hold ended');
      return 'done';
    });
    const waiting = gate.during(async () => void order.push('later change ran'));
    first.resolve();
    await underWay;
    await new Promise((resolve) => setImmediate(resolve));
    release.resolve();
    assert.equal(await held, 'done');
    await waiting;
    assert.deepEqual(order, ['change under way ended', 'hold started', 'hold ended', 'later change ran']);
  });

  test('a hold gives up when a change does not end in time, and lets the waiting changes go', async () => {
    const gate = new WriteGate(0);
    const long = later();
    const underWay = gate.during(() => long.promise);
    let ran = false;
    assert.equal(await gate.hold(async () => (ran = true)), null);
    assert.equal(ran, false);
    await gate.during(async () => undefined);
    long.resolve();
    await underWay;
  });

  test('a long change resting between steps does not keep a hold out, and goes on after it', async () => {
    const gate = new WriteGate(0);
    const order: string[] = [];
    const rest = later();
    const long = gate.during(async () => {
      order.push('step 1');
      await asideOfChanges(rest.promise);
      order.push('step 2');
    });
    await new Promise((resolve) => setImmediate(resolve));
    const held = gate.hold(async () => {
      rest.resolve();
      await new Promise((resolve) => setTimeout(resolve, 0));
      order.push('hold');
      return true;
    });
    assert.equal(await held, true);
    await long;
    assert.deepEqual(order, ['step 1', 'hold', 'step 2']);
  });

  test('a wait outside any change (a removal left from the last run) counts nothing', async () => {
    const gate = new WriteGate(0);
    await asideOfChanges(Promise.resolve());
    const underWay = later();
    const change = gate.during(() => underWay.promise);
    assert.equal(await gate.hold(async () => true), null, 'the change under way still counts');
    underWay.resolve();
    await change;
    assert.equal(await gate.hold(async () => true), true);
  });
});
