import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { currentAddress, navigate } from '../../core/hash-router.ts';
import { BoostsScreen } from './BoostsScreen.tsx';
import { newBoost, type Boost } from './boost-form.ts';

const servers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'Scorched PvP')];

const weekend: Boost = { ...newBoost(), id: 'b1', name: 'Weekend boost', endMin: 1439, activeNow: true };
const evening: Boost = { ...newBoost(), id: 'b2', name: 'Evening', multiplier: 1.5, repeat: 'daily', startMin: 1080, endMin: 1200, serverIds: ['s1', 'gone'], activeNow: false };

function renderScreen(answer?: AnswerOverride, session: Session = sessionFixture(), first: Boost[] = [weekend, evening]) {
  let stored = first;
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.method === 'GET') return { status: 200, body: stored };
    if (call.method === 'POST') {
      stored = [...stored, { ...(JSON.parse(call.body ?? '{}') as Boost), id: 'b9', activeNow: false }];
      return { status: 200, body: { id: 'b9' } };
    }
    if (call.method === 'DELETE') stored = stored.filter((boost) => !call.path.endsWith(`/${boost.id ?? ''}`));
    return { status: 204 };
  }));
  renderInFrame(<BoostsScreen />, { session, live: liveFixture({ servers }) });
  return calls;
}

const sent = (calls: RecordedCall[], method: string) => calls.filter((call) => call.method === method).map((call) => JSON.parse(call.body ?? 'null') as unknown);
const alertText = () => within(screen.getByRole('group', { name: /^(New boost|Edit )/ })).getByRole('alert').textContent;

beforeEach(() => vi.useFakeTimers());

describe('Points boosts', () => {
  it('lists the boosts with their badges, summaries and servers, and the running ones in the header', async () => {
    renderScreen();
    await settle();
    expect(screen.getByText('On now: Weekend boost (2x).')).toBeTruthy();
    expect(screen.getByText('Weekends, all day')).toBeTruthy();
    expect(screen.getByText('Every day, 18:00-20:00, on Island PvE, ?')).toBeTruthy();
    expect(screen.getByText('On now')).toBeTruthy();
    expect(screen.getByText('Waiting')).toBeTruthy();
  });

  it('a new boost asks for a name, then for different times, and is added without id with a trimmed webhook', async () => {
    const calls = renderScreen();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'New boost' }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Name' }));
    expect(alertText()).toBe('Give it a name.');
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Happy hour' } });
    expect(alertText()).toBe('The start and end times have to differ (00:00 to 23:59 for all day).');
    expect(screen.getByRole('button', { name: 'Add boost' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('radio', { name: 'Every week' }));
    expect(screen.getByLabelText<HTMLInputElement>('To').value).toBe('23:59');
    fireEvent.change(screen.getByLabelText('Discord webhook URL'), { target: { value: ' https://discord.com/api/webhooks/1/abc ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add boost' }));
    await settle();
    expect(sent(calls, 'POST')).toEqual([{ ...newBoost(), id: undefined, name: 'Happy hour', endMin: 1439, webhookUrl: 'https://discord.com/api/webhooks/1/abc' }]);
    expect(screen.queryByRole('group', { name: 'New boost' })).toBeNull();
    expect(screen.getByText('Happy hour')).toBeTruthy();
  });

  it('an emptied time keeps its value', async () => {
    const calls = renderScreen();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Evening/ }));
    fireEvent.change(screen.getByLabelText('From'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settle();
    expect(sent(calls, 'PUT')).toMatchObject([{ startMin: 1080, endMin: 1200 }]);
    expect(calls.find((call) => call.method === 'PUT')?.path).toBe('/account/boosts/b2');
  });

  it('a refused save keeps the editor open with the service text; a delete asks first', async () => {
    let refuse = true;
    const calls = renderScreen((call) => (call.method === 'PUT' && refuse ? { status: 400, body: { error: 'It has to end after it starts.' } } : undefined));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Weekend boost/ }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Weekend' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settle();
    expect(alertText()).toBe('It has to end after it starts.');
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Name' }).value).toBe('Weekend');
    refuse = false;
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Delete Weekend?')).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete' }).at(-1) as HTMLElement);
    await settle();
    expect(calls.filter((call) => call.method === 'DELETE').map((call) => call.path)).toEqual(['/account/boosts/b1']);
    expect(screen.queryByText('Weekends, all day')).toBeNull();
  });

  it('unsaved edits ask before leaving the screen or opening another boost; untouched ones do not', async () => {
    act(() => navigate('/events/boosts', { force: true }));
    renderScreen();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Weekend boost/ }));
    act(() => navigate('/kits'));
    expect(currentAddress()).toBe('/kits');
    act(() => navigate('/events/boosts', { force: true }));

    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Weekend x' } });
    act(() => navigate('/kits'));
    expect(currentAddress()).toBe('/events/boosts');
    fireEvent.click(screen.getByRole('button', { name: 'Keep editing' }));
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Name' }).value).toBe('Weekend x');

    fireEvent.click(screen.getByRole('button', { name: /Evening/ }));
    expect(screen.getByText('Leave without saving your changes?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Name' }).value).toBe('Evening');
    act(() => navigate('/kits'));
    expect(currentAddress()).toBe('/kits');
  });

  it('a viewer without the right sees the rows but cannot open them', async () => {
    renderScreen(undefined, sessionFixture({ owner: false, permissions: ['economy.edit'], serverIds: ['s1'] }));
    await settle();
    expect(screen.getByText('Weekend boost')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Weekend boost/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'New boost' })).toBeNull();
  });

  it('with no boosts shows the empty state; a failed read keeps the banner while the refresh goes on', async () => {
    let fail = false;
    renderScreen((call) => (call.method === 'GET' && fail ? { status: 500, body: { error: 'The service is down.' } } : undefined), sessionFixture(), []);
    await settle();
    expect(screen.getByText('No boosts yet')).toBeTruthy();
    fail = true;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(screen.getByRole('alert').textContent).toContain('The service is down.');
    expect(screen.getByText('No boosts yet')).toBeTruthy();
  });
});
