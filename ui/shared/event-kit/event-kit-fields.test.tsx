import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl } from '../../core/service-address.ts';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { DiscordWebhookField } from './DiscordWebhookField.tsx';
import { DurationField } from './DurationField.tsx';
import { LootPoolChooser } from './LootPoolChooser.tsx';
import type { EventSchedule } from './schedule.ts';
import { ScheduleEditor } from './ScheduleEditor.tsx';
import { useEventsFeed } from './use-events-feed.ts';

function Duration({ start, max = 604_800, onSeconds }: { start: number; max?: number; onSeconds: (s: number) => void }) {
  const [value, setValue] = useState(start);
  return <DurationField value={value} onChange={(s) => (setValue(s), onSeconds(s))} max={max} label="Cooldown" />;
}

describe('DurationField', () => {
  it.each([
    [0, '0', 'minutes'],
    [3600, '1', 'hours'],
    [5400, '90', 'minutes'],
    [61, '61', 'seconds'],
  ])('%i seconds show as %s %s', (start, number, unit) => {
    render(<Duration start={start} onSeconds={vi.fn()} />);
    expect(screen.getByRole('textbox', { name: 'Cooldown' })).toHaveValue(number);
    expect(screen.getByRole('combobox', { name: 'Cooldown unit' })).toHaveDisplayValue(unit);
  });

  it('a value from outside that the unit no longer divides moves the unit; one it divides keeps it', () => {
    const onChange = vi.fn();
    const { rerender } = render(<DurationField value={3600} onChange={onChange} max={604_800} label="Cooldown" />);
    rerender(<DurationField value={7200} onChange={onChange} max={604_800} label="Cooldown" />);
    expect(screen.getByRole('combobox', { name: 'Cooldown unit' })).toHaveDisplayValue('hours');
    expect(screen.getByRole('textbox', { name: 'Cooldown' })).toHaveValue('2');
    rerender(<DurationField value={5400} onChange={onChange} max={604_800} label="Cooldown" />);
    expect(screen.getByRole('combobox', { name: 'Cooldown unit' })).toHaveDisplayValue('minutes');
    expect(screen.getByRole('textbox', { name: 'Cooldown' })).toHaveValue('90');
    expect(onChange).not.toHaveBeenCalled();
  });

  it('typing reads the unit, switching keeps the number, the maximum holds, an emptied number keeps the value', async () => {
    const user = userEvent.setup();
    const onSeconds = vi.fn();
    render(<Duration start={3600} onSeconds={onSeconds} />);
    const number = screen.getByRole('textbox', { name: 'Cooldown' });
    const unit = screen.getByRole('combobox', { name: 'Cooldown unit' });
    await user.clear(number);
    expect(onSeconds).not.toHaveBeenCalled();
    await user.type(number, '3');
    expect(onSeconds).toHaveBeenLastCalledWith(10_800);
    await user.selectOptions(unit, 'minutes');
    expect(onSeconds).toHaveBeenLastCalledWith(180);
    expect(number).toHaveValue('3');
    await user.clear(number);
    await user.type(number, '200');
    await user.selectOptions(unit, 'hours');
    expect(onSeconds).toHaveBeenLastCalledWith(604_800);
    expect(number).toHaveValue('168');
  });
});

function Webhook({ start, readOnly, onValue }: { start: string | null; readOnly?: boolean; onValue?: (v: string | null) => void }) {
  const [value, setValue] = useState(start);
  return <DiscordWebhookField value={value} onChange={(v) => (setValue(v), onValue?.(v))} kind="giveaway" readOnly={readOnly} />;
}

const hook = 'https://discord.com/api/webhooks/123/abc-DEF_9';

describe('DiscordWebhookField', () => {
  function renderWebhook(start: string | null, answer: (call: RecordedCall) => Answer, readOnly = false) {
    const calls = stubService(serviceBaseUrl, answer);
    const onValue = vi.fn();
    render(<Webhook start={start} readOnly={readOnly} onValue={onValue} />, { wrapper: withSession() });
    return { calls, onValue, user: userEvent.setup(), field: screen.getByRole('textbox', { name: 'Discord webhook URL' }) };
  }

  it('sends the trimmed address with the kind, then says it was sent; an edit clears that line', async () => {
    const { calls, user, field } = renderWebhook(`  ${hook} `, () => ({ status: 204 }));
    await user.click(screen.getByRole('button', { name: 'Send test' }));
    expect(await screen.findByText('Sent. Check the channel.')).toBeInTheDocument();
    expect(calls.map((c) => [c.method, c.path, c.body])).toEqual([['POST', '/account/events/test-webhook', JSON.stringify({ url: hook, kind: 'giveaway' })]]);
    await user.type(field, 'x');
    expect(screen.queryByText('Sent. Check the channel.')).toBeNull();
  });

  it('a refused test shows the service text; a foreign address is refused by form with the button off', async () => {
    const { user, field, onValue } = renderWebhook(hook, () => ({ status: 502, body: { error: "Discord doesn't know this webhook." } }));
    await user.click(screen.getByRole('button', { name: 'Send test' }));
    expect(await screen.findByText("Discord doesn't know this webhook.")).toHaveClass('webhook-field-error');
    await user.type(field, '/');
    expect(onValue).toHaveBeenLastCalledWith(`${hook}/`);
    expect(screen.queryByText("Discord doesn't know this webhook.")).toBeNull();
    expect(screen.getByText("That isn't a Discord webhook URL (Channel settings → Integrations → Webhooks).")).toBeInTheDocument();
    expect(field).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByRole('button', { name: 'Send test' })).toBeDisabled();
    await user.clear(field);
    expect(onValue).toHaveBeenLastCalledWith(null);
    expect(screen.getByText('Leave empty to run it without posting to Discord.')).toBeInTheDocument();
    expect(screen.queryByText(/That isn't/)).toBeNull();
  });

  it('read-only: no button, the field is disabled', () => {
    const { field } = renderWebhook(hook, () => ({ status: 204 }), true);
    expect(field).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Send test' })).toBeNull();
  });

  it('a stored address the service keeps from this user says it is set instead of the empty hint', () => {
    render(<DiscordWebhookField value={null} onChange={vi.fn()} kind="box" readOnly storedHidden />, { wrapper: withSession() });
    expect(screen.getByText('A webhook is set. Only users who may change it can see its address.')).toBeInTheDocument();
    expect(screen.queryByText('Leave empty to run it without posting to Discord.')).toBeNull();
  });
});

describe('ScheduleEditor', () => {
  const zone = process.env.TZ;
  beforeEach(() => {
    // UTC+02:00 (the Etc zones count the other way round).
    process.env.TZ = 'Etc/GMT-2';
  });
  afterEach(() => {
    process.env.TZ = zone;
  });

  function Editor({ onRecord }: { onRecord: (r: EventSchedule & { name: string }) => void }) {
    const [record, setRecord] = useState<EventSchedule & { name: string }>({ name: 'Hunt', schedule: 'interval', everyHours: 6, dailyAt: 1200 });
    return <ScheduleEditor record={record} onChange={(r) => (setRecord(r), onRecord(r))} />;
  }

  it('shows dailyAt in local time and stores local entries in UTC; an emptied time keeps the last value', async () => {
    const user = userEvent.setup();
    const onRecord = vi.fn();
    render(<Editor onRecord={onRecord} />);
    const time = screen.getByLabelText('Time of day');
    expect(time).toHaveValue('22:00');
    expect(time).toBeDisabled();
    expect(screen.getByRole('textbox', { name: 'Hours between runs' })).toBeEnabled();
    await user.click(screen.getByRole('radio', { name: 'Every day at' }));
    expect(onRecord).toHaveBeenLastCalledWith({ name: 'Hunt', schedule: 'daily', everyHours: 6, dailyAt: 1200 });
    expect(screen.getByRole('textbox', { name: 'Hours between runs' })).toBeDisabled();
    fireEvent.change(time, { target: { value: '' } });
    expect(onRecord).toHaveBeenCalledTimes(1);
    fireEvent.change(time, { target: { value: '01:30' } });
    expect(onRecord).toHaveBeenLastCalledWith(expect.objectContaining({ dailyAt: 1410 }));
    fireEvent.blur(time);
    expect(time).toHaveValue('01:30');
  });
});

describe('LootPoolChooser', () => {
  it('lists the pools with their entry counts, gives null for none, and counts a deleted pool as none', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const pools = [
      { id: 'p1', name: 'Metal', entries: [1, 2, 3] },
      { id: 'p2', name: 'Saddle', entries: [1] },
    ];
    const { rerender } = render(<LootPoolChooser pools={pools} poolId="p1" picks={5} onChange={onChange} />);
    const list = screen.getByRole('combobox', { name: 'Loot pool' });
    expect([...list.querySelectorAll('option')].map((o) => o.textContent)).toEqual(['Pick a loot pool…', 'Metal (3 entries)', 'Saddle (1 entry)']);
    expect(screen.getByText('The pool only has 3 entries, so it gives all of them.')).toBeInTheDocument();
    await user.selectOptions(list, 'Pick a loot pool…');
    expect(onChange).toHaveBeenLastCalledWith(null, 5);
    rerender(<LootPoolChooser pools={pools} poolId="gone" picks={5} onChange={onChange} />);
    expect(list).toHaveValue('');
    expect(screen.getByText('Nothing is given until a pool is picked.')).toBeInTheDocument();
    await user.clear(screen.getByRole('textbox', { name: 'Entries picked' }));
    await user.type(screen.getByRole('textbox', { name: 'Entries picked' }), '99');
    expect(onChange).toHaveBeenLastCalledWith('gone', 20);
  });
});

describe('useEventsFeed', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  /** A service whose answers to the feed the test hands out in any order. */
  function heldFeed() {
    const waiting: ((answer: Answer) => void)[] = [];
    const calls = stubService(serviceBaseUrl, () => new Promise<Answer>((resolve) => waiting.push(resolve)));
    const answer = async (index: number, body: Answer) => {
      await act(async () => {
        waiting[index]?.(body);
        await vi.advanceTimersByTimeAsync(0);
      });
    };
    return { calls, answer };
  }
  const feed = (name: string) => ({ status: 200, body: { hunts: [{ id: 'h1', name }], giveaways: [], pools: [], runs: [], servers: [] } });

  it('a poll answer older than the reload after a save never overwrites it', async () => {
    const service = heldFeed();
    const { result } = renderHook(() => useEventsFeed(), { wrapper: withSession() });
    await service.answer(0, feed('first'));
    // The 20 s poll is on its way when the screen saves and reloads.
    await act(async () => vi.advanceTimersByTimeAsync(20_000));
    expect(service.calls).toHaveLength(2);
    let reloaded: Promise<void> = Promise.resolve();
    act(() => {
      reloaded = result.current.reload();
    });
    expect(service.calls[1]?.signal?.aborted).toBe(true);
    await service.answer(2, feed('saved'));
    await service.answer(1, feed('before the save'));
    await act(async () => reloaded);
    expect(result.current.data?.hunts[0]?.name).toBe('saved');
    await act(async () => vi.advanceTimersByTimeAsync(20_000));
    expect(service.calls).toHaveLength(4);
  });

  it('a failure keeps the last data and its text until the screen clears it, even past a later success', async () => {
    const service = heldFeed();
    const { result } = renderHook(() => useEventsFeed(), { wrapper: withSession() });
    await service.answer(0, feed('first'));
    await act(async () => vi.advanceTimersByTimeAsync(20_000));
    await service.answer(1, { status: 500, body: { error: 'The service ran into an error. Try again.' } });
    expect(result.current.error).toBe('The service ran into an error. Try again.');
    expect(result.current.data?.hunts[0]?.name).toBe('first');
    await act(async () => vi.advanceTimersByTimeAsync(20_000));
    await service.answer(2, feed('later'));
    expect(result.current.data?.hunts[0]?.name).toBe('later');
    expect(result.current.error).toBe('The service ran into an error. Try again.');
    act(() => result.current.setError(null));
    expect(result.current.error).toBeNull();
  });
});
