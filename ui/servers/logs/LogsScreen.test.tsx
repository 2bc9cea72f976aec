import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { botRecord, serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { settle } from '../../core/testing/settle.ts';
import { LogsScreen, SEARCH_DELAY_MS } from './LogsScreen.tsx';

const live = liveFixture({ bots: [botRecord('b7f3c1d94e2a6f', { serverId: 's1' })], servers: [serverRecord('s1', 'Island PvE')] });

const row = (key: string, text: string) => ({ key, type: 'points', at: '2025-03-03T11:00:00Z', serverId: 's1', by: '', data: { gamertag: text, amount: 5, reason: 'kit', balance: 10 } });
const pageOf = (name: string, extra: Record<string, unknown> = {}) => ({
  rows: [row(`${name}-1`, name)],
  types: ['bot', 'points'],
  counts: { bot: 1000, points: 234 },
  next: 'c1',
  ...extra,
});

function open(address: string) {
  window.location.hash = `#${address}`;
  renderInFrame(<LogsScreen />, { live });
}

const status = () => document.querySelector('.page-status')?.textContent;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  window.location.hash = '';
});

describe('Logs screen', () => {
  it('opens filtered from the address, with the chip of the player and the field holding q', async () => {
    const calls = stubService(serviceBase, () => ({ status: 200, body: pageOf('Rex') }));
    open('/logs?player=x%3A2535&q=rex%26co');
    await settle(0);
    expect(calls[0]?.path).toBe('/account/logs?limit=50&player=x%3A2535&q=rex%26co');
    expect(screen.getByRole('button', { name: 'Clear Player: 2535' })).toBeInTheDocument();
    expect(screen.getByLabelText('Search logs')).toHaveValue('rex&co');
    expect(status()).toBe('1,234 match. Newest first.');
  });

  it('the newest filter wins over an older answer that arrives later', async () => {
    const pending: ((answer: Answer) => void)[] = [];
    stubService(serviceBase, (call: RecordedCall) => {
      if (call.path.includes('types=bot')) return { status: 200, body: pageOf('Newest') };
      return new Promise<Answer>((resolve) => pending.push(resolve));
    });
    open('/logs');
    await settle(0);
    // The kind chips show once a page has come; the filter changes through the address instead.
    await act(async () => {
      window.location.hash = '#/logs?types=bot';
      window.dispatchEvent(new HashChangeEvent('hashchange'));
      await vi.advanceTimersByTimeAsync(0);
    });
    pending.forEach((resolve) => resolve({ status: 200, body: pageOf('Stale') }));
    await settle(0);
    expect(screen.getByText(/^Newest \+5/)).toBeInTheDocument();
    expect(screen.queryByText(/^Stale/)).toBeNull();
  });

  it('Older pages on; a filter change on page 3 returns to page 1; an answer without counts keeps the total', async () => {
    const calls = stubService(serviceBase, (call) => {
      if (call.path.includes('cursor=')) return { status: 200, body: pageOf('Older', { counts: undefined, next: `c${calls.length}` }) };
      return { status: 200, body: pageOf('First') };
    });
    open('/logs');
    await settle(0);
    expect(status()).toBe('1,234 logged. Newest first.');
    fireEvent.click(screen.getByRole('button', { name: /Older/ }));
    await settle(0);
    fireEvent.click(screen.getByRole('button', { name: /Older/ }));
    await settle(0);
    expect(screen.getByText('Page 3')).toBeInTheDocument();
    expect(status()).toBe('1,234 logged. Newest first.');
    fireEvent.click(screen.getByRole('button', { name: /^Points/ }));
    await settle(0);
    expect(calls.at(-1)?.path).toBe('/account/logs?limit=50&types=points');
    expect(screen.getByText('Page 1')).toBeInTheDocument();
    expect(window.location.hash).toBe('#/logs?types=points');
  });

  it('the kind chips and their counts stay while the next filter loads', async () => {
    const pending: ((answer: Answer) => void)[] = [];
    stubService(serviceBase, (call: RecordedCall) => {
      if (!call.path.includes('types=')) return { status: 200, body: pageOf('First') };
      return new Promise<Answer>((resolve) => pending.push(resolve));
    });
    open('/logs');
    await settle(0);
    fireEvent.click(screen.getByRole('button', { name: /^Points/ }));
    await settle(0);
    expect(pending).toHaveLength(1);
    expect(status()).toBe('Loading…');
    expect(screen.getByRole('button', { name: /^Points/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: /^Bot/ })).toHaveTextContent('1,000');
    pending[0]?.({ status: 200, body: pageOf('Points only', { types: ['bot', 'points'], counts: { bot: 1000, points: 240 } }) });
    await settle(0);
    expect(screen.getByRole('button', { name: /^Points/ })).toHaveTextContent('240');
  });

  it('a page taller than the window shows every row in order once drawn', async () => {
    const rows = Array.from({ length: 50 }, (_, i) => row(`r${i}`, `Player${i}`));
    stubService(serviceBase, () => ({ status: 200, body: pageOf('Rex', { rows }) }));
    open('/logs');
    await settle(0);
    const names = [...document.querySelectorAll('.logs-table tbody tr')].map((tr) => tr.querySelector('.logs-line')?.textContent?.split(' ')[0]);
    expect(names).toEqual(rows.map((_, i) => `Player${i}`));
  });

  it('searches 400 ms after the last key, trimmed', async () => {
    const calls = stubService(serviceBase, () => ({ status: 200, body: pageOf('Rex') }));
    open('/logs');
    await settle(0);
    fireEvent.change(screen.getByLabelText('Search logs'), { target: { value: ' dodo ' } });
    await settle(SEARCH_DELAY_MS - 1);
    expect(calls).toHaveLength(1);
    await settle(1);
    expect(window.location.hash).toBe('#/logs?q=dodo');
    expect(calls.at(-1)?.path).toBe('/account/logs?limit=50&q=dodo');
    expect(screen.getByLabelText('Search logs')).toHaveValue(' dodo ');
  });

  it('draws outside text as text and a failed load with Try again', async () => {
    let fail = false;
    stubService(serviceBase, () => (fail ? { status: 500, body: { error: 'Logs are resting.' } } : { status: 200, body: pageOf('<img src=x onerror=alert(1)>') }));
    open('/logs');
    await settle(0);
    expect(screen.getByText(/^<img src=x onerror=alert\(1\)> \+5/)).toBeInTheDocument();
    expect(document.querySelector('img')).toBeNull();
    fail = true;
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle(0);
    expect(screen.getByText('Logs are resting.')).toBeInTheDocument();
    // Refresh on the first page keeps the page it showed.
    expect(screen.getByText(/^<img src=x/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Try again' })).toBeInTheDocument();
  });
});
