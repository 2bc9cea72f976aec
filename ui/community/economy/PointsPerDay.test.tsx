import { screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService } from '../../core/testing/fake-service.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { PointsPerDay, pointsPerDayData, pointsPerDayPath } from './PointsPerDay.tsx';

const answer = {
  timezone: 'Europe/Berlin',
  days: [
    { day: '2025-03-01', earned: 120, spent: 40 },
    { day: '2025-03-02', earned: 0, spent: 0 },
    { day: '2025-03-03', earned: 300, spent: 75 },
  ],
};

beforeEach(() => vi.useFakeTimers());

describe('points per day', () => {
  it('draws each day at its noon in UTC, earned and spent as two lines', () => {
    const data = pointsPerDayData(answer);
    expect(data.times).toEqual([Date.UTC(2025, 2, 1, 12), Date.UTC(2025, 2, 2, 12), Date.UTC(2025, 2, 3, 12)]);
    expect(data.lines.map((line) => [line.label, line.values])).toEqual([
      ['Earned', [120, 0, 300]],
      ['Spent', [40, 0, 75]],
    ]);
  });

  it('names the chart after the currency and says which days it counts', async () => {
    const calls = stubService(serviceBase, () => ({ status: 200, body: answer }));
    renderInFrame(<PointsPerDay currency="Gems" />, { session: sessionFixture({ permissions: ['requests.view'] }) });
    await settle(0);
    expect(calls.map((call) => call.path)).toEqual([pointsPerDayPath]);
    expect(screen.getByRole('heading', { name: 'Gems per day' })).toBeInTheDocument();
    expect(screen.getByText('Earned and spent by players on all your servers, the last 30 days, days in Europe/Berlin.')).toBeInTheDocument();
    const chart = screen.getByRole('img', { name: 'Gems earned and spent per day, last 30 days' });
    expect(chart).toHaveAccessibleDescription(/Earned: latest 300 \(.+\), highest 300 .+ Spent: latest 75/);
  });
});
