import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { daysLeft } from '../src/routes/admin-accounts.ts';
import { DEMO } from '../src/demo-data.ts';
import { TestService } from './harness.ts';

interface AccountRow {
  id: string;
  name: string;
  owner: string | null;
  plan: string;
  expiresAt: string | null;
  daysLeft: number | null;
  instancesUsed: number;
  maxInstances: number;
  maxUsers: number;
  disabled: boolean;
}

const DAY = 24 * 3_600_000;

describe('plan days left', () => {
  test('counts whole days up, and is 0 from the end on', () => {
    const now = Date.UTC(2025, 0, 1);
    const cases: [number | null, number | null][] = [
      [null, null],
      [now + 30 * DAY, 30],
      [now + 2.5 * DAY, 3],
      [now + 1000, 1],
      [now, 0],
      [now - DAY, 0],
    ];
    for (const [end, want] of cases) assert.equal(daysLeft(end, now), want, String(end));
  });
});

describe('operator account list', () => {
  let service: TestService;
  let operator: string;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    operator = await service.signIn('operator');
  });
  after(() => service.close());

  test('lists every customer account with owner, bot count, plan state and no secrets', async () => {
    const answer = await service.call('GET', '/admin/accounts', { token: operator });
    assert.equal(answer.status, 200);
    const rows = answer.json as AccountRow[];
    const byId = new Map(rows.map((row) => [row.id, row]));
    assert.deepEqual(new Set(byId.keys()), new Set(Object.values(DEMO.accounts)));
    const main = byId.get(DEMO.accounts.main);
    assert.equal(main?.owner, 'anna');
    assert.equal(main?.instancesUsed, 13);
    assert.equal(byId.get(DEMO.accounts.planEnded)?.daysLeft, 0);
    assert.equal(byId.get(DEMO.accounts.disabled)?.disabled, true);
    assert.ok(!/token|hash/i.test(answer.text));
  });
});
