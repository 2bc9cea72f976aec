import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fullTimeStamp, shortTimeStamp } from './short-time-stamp.ts';
import { ShortTimeStamp } from './ShortTimeStamp.tsx';

// Fixed clock and zones, so the day boundary is the zone's and not the test machine's.
describe('shortTimeStamp', () => {
  const berlin = { locale: 'en-GB', timeZone: 'Europe/Berlin' };
  // 00:30 on 4 March in Berlin (23:30 UTC the day before).
  const now = new Date('2025-03-03T23:30:00Z');

  it.each([
    ['23:59 yesterday shows day and month', '2025-03-03T22:59:00Z', '3 Mar, 23:59'],
    ['00:01 today shows only the time', '2025-03-03T23:01:00Z', '00:01'],
    ['a morning time keeps two-digit hours', '2025-03-03T23:30:00Z', '00:30'],
    ['later today', '2025-03-04T08:05:00Z', '09:05'],
    ['another year', '2024-12-24T20:40:00Z', '24 Dec, 21:40'],
  ])('%s', (_, time, text) => {
    expect(shortTimeStamp(time, { ...berlin, now })).toBe(text);
  });

  it('decides "today" by the zone, not by UTC', () => {
    // The same instant is already the next day in Tokyo but still the same day in New York.
    const instant = '2025-03-03T16:00:00Z';
    const clock = new Date('2025-03-03T14:00:00Z');
    expect(shortTimeStamp(instant, { locale: 'en-GB', timeZone: 'Asia/Tokyo', now: clock })).toBe('4 Mar, 01:00');
    expect(shortTimeStamp(instant, { locale: 'en-GB', timeZone: 'America/New_York', now: clock })).toBe('11:00');
  });

  it('follows the locale', () => {
    const text = shortTimeStamp('2025-03-01T20:40:00Z', { locale: 'de-DE', timeZone: 'UTC', now });
    expect(text).toBe('1. März, 20:40');
  });

  it('accepts time values and dates, and shows a dash for an unreadable time', () => {
    const at = Date.parse('2025-03-03T23:01:00Z');
    expect(shortTimeStamp(at, { ...berlin, now })).toBe('00:01');
    expect(shortTimeStamp(new Date(at), { ...berlin, now })).toBe('00:01');
    expect(shortTimeStamp('not a time', { ...berlin, now })).toBe('—');
    expect(fullTimeStamp('not a time')).toBe('');
  });

  it('the element shows the short form with the full date and time as tooltip', () => {
    vi.useFakeTimers({ now: new Date('2025-03-03T12:00:00Z'), toFake: ['Date'] });
    render(<ShortTimeStamp at="2025-02-01T10:00:00Z" />);
    const element = screen.getByText(shortTimeStamp('2025-02-01T10:00:00Z'));
    expect(element).toHaveAttribute('title', fullTimeStamp('2025-02-01T10:00:00Z'));
    expect(element).toHaveAttribute('datetime', '2025-02-01T10:00:00.000Z');
    expect(element.getAttribute('title')).toMatch(/2025/);
  });
});
