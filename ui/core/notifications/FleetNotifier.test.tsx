import { act } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { currentAddress } from '../hash-router.ts';
import { installFakeHost } from '../testing/fake-host.ts';
import { serviceBase, stubService } from '../testing/fake-service.ts';
import { renderInFrame } from '../testing/screen-frame.tsx';
import { sessionFixture } from '../testing/session-fixture.ts';
import { settle } from '../testing/settle.ts';
import { hostEventName } from './deliver.ts';
import type { FleetBot } from './fleet-tracker.ts';
import { FLEET_POLL_MS, FleetNotifier } from './FleetNotifier.tsx';
import { defaultNotificationSettings, resetNotificationSettings, writeNotificationSettings } from './notification-settings.ts';

const bot = (id: string, machine: string, fields: Partial<FleetBot> = {}): FleetBot => ({ id, machine, accountId: 'a1', state: 'running', online: true, ...fields });

function start(answers: FleetBot[][]) {
  let look = 0;
  const calls = stubService(serviceBase, () => ({ status: 200, body: answers[Math.min(look++, answers.length - 1)] }));
  const shown: Record<string, unknown>[] = [];
  installFakeHost((command, args) => {
    if (command === 'notify') shown.push(args);
    return Promise.resolve({ shown: true });
  });
  renderInFrame(<FleetNotifier />, { session: sessionFixture({ admin: true }) });
  return { calls, shown };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 18, 12, 0));
  resetNotificationSettings();
});

describe('Fleet notifications for operators', () => {
  it('are off by default: the fleet is not even loaded', async () => {
    const { calls } = start([[bot('b1', 'pc-1')]]);
    await settle(FLEET_POLL_MS * 2);
    expect(calls).toEqual([]);
  });

  it('tell about a PC going down and a pool bot crashing once each, and a click opens their screen', async () => {
    writeNotificationSettings({ ...defaultNotificationSettings, fleet: true });
    const fine = [bot('b1', 'pc-1'), bot('b2', 'pc-1'), bot('pool-0000a1', 'pc-2', { accountId: null })];
    const broken = [bot('b1', 'pc-1', { online: false }), bot('b2', 'pc-1', { online: false }), bot('pool-0000a1', 'pc-2', { accountId: null, live: { state: 'crashed' } })];
    const { shown } = start([fine, broken, broken]);
    await settle();
    expect(shown).toEqual([]);
    await settle(FLEET_POLL_MS);
    expect(shown).toEqual([
      { title: 'PC pc-1', body: 'Went offline with 2 bots.', id: 'pc:pc-1' },
      { title: 'Pool', body: 'Bot 0000a1 crashed.', id: 'pool:pool-0000a1' },
    ]);
    await settle(FLEET_POLL_MS);
    expect(shown).toHaveLength(2);
    act(() => {
      window.dispatchEvent(new CustomEvent(hostEventName, { detail: { event: 'notification-activated', id: 'pc:pc-1' } }));
    });
    expect(currentAddress()).toBe('/admin/pcs');
  });
});
