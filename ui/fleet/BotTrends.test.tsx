import { screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService } from '../core/testing/fake-service.ts';
import { botRecord, instanceMap, serverRecord } from '../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../core/testing/live-fixture.ts';
import { renderInFrame } from '../core/testing/screen-frame.tsx';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { settle } from '../core/testing/settle.ts';
import { buildBotRows } from './bot-rows.ts';
import { BotTrends } from './BotTrends.tsx';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Ragnarok')];
const rowOn = (serverId: string) => {
  const row = buildBotRows({ bots: [botRecord('b1', { serverId })], instances: instanceMap(), servers, referenceTime: 0 }).rows[0];
  if (!row) throw new Error('no row');
  return row;
};
const uptime = { from: '2025-03-03T00:00:00Z', stepSec: 3600, values: [100, 100, 40, 0, null] };
const players = { from: '2025-03-03T00:00:00Z', stepSec: 900, values: [3, 5] };

function open(serverId: string, permissions: string[], serverIds: string[] | null) {
  const calls = stubService(serviceBase, (call) => ({ status: 200, body: call.path.startsWith('/account/trends/uptime') ? uptime : players }));
  renderInFrame(<BotTrends row={rowOn(serverId)} />, { session: sessionFixture({ owner: false, permissions, serverIds }), live: liveFixture({ servers }) });
  return () => calls.map((call) => call.path);
}

beforeEach(() => vi.useFakeTimers());

describe('bot trends in the side panel', () => {
  it('shows players online on its server and its uptime strip, summarised', async () => {
    const paths = open('s2', ['requests.view'], null);
    await settle(0);
    expect(paths()).toEqual(['/account/trends/players?serverId=s2&range=24h', '/account/trends/uptime?botId=b1&range=7d']);
    expect(screen.getByRole('img', { name: 'Players online on Ragnarok, last 24 hours' })).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Uptime, last 7 days: 60% while meant to run, down in 2 of 4 hours.' })).toBeInTheDocument();
  });

  it.each([
    ['without the key that shows players', [], null],
    ['on a server the user does not cover', ['requests.view'], ['s1']],
  ])('only the uptime %s', async (_name, permissions, serverIds) => {
    const paths = open('s2', permissions, serverIds);
    await settle(0);
    expect(paths()).toEqual(['/account/trends/uptime?botId=b1&range=7d']);
    expect(screen.queryByRole('heading', { name: 'Players online' })).toBeNull();
  });
});
