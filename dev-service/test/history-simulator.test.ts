import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createClock } from '../src/clock.ts';
import { DEMO, demoSignInsFor, demoTokenHashes, loadDemoData } from '../src/demo/demo-data.ts';
import { HistorySimulator } from '../src/simulation/history-simulator.ts';
import { createRandom } from '../src/random.ts';
import { Store } from '../src/store.ts';
import { LOG_KINDS } from '../src/store/logs.ts';

test('simulated players join and leave, earn playtime points and use commands, all recorded', () => {
  const store = new Store();
  const clock = createClock();
  store.transaction(() => loadDemoData(store, clock.now(), demoTokenHashes(demoSignInsFor(1)), { history: true }));
  const accountId = DEMO.accounts.main;
  const filter = { accountId, types: [...LOG_KINDS], scope: null };
  const before = store.logs.counts(filter);
  const ledgerBefore = store.wallets.ledgerPage(accountId, 'playtime', 0, 1).total;
  const onlineBefore = store.players.onlineKeys(accountId).sort();
  const simulator = new HistorySimulator(store, clock, createRandom(3), accountId);
  for (let i = 0; i < 40; i += 1) {
    clock.advance(5_000);
    simulator.step();
  }
  const after = store.logs.counts(filter);
  assert.ok(store.wallets.ledgerPage(accountId, 'playtime', 0, 1).total > ledgerBefore);
  assert.ok((after.points ?? 0) > (before.points ?? 0));
  assert.ok((after.request ?? 0) > (before.request ?? 0));
  assert.notDeepEqual(store.players.onlineKeys(accountId).sort(), onlineBefore);
  store.close();
});
