import { afterEach, describe, expect, it } from 'vitest';
import { digitsOnly, endDateText, endOfDayIso, localDateValue, matchesSearch, planState, timeLeft } from './account-rules.ts';

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

describe('plan state', () => {
  it.each([
    [{ disabled: false, daysLeft: 3 }, 'Ending soon', 'warn'],
    [{ disabled: false, daysLeft: 4 }, 'Active', 'ok'],
    [{ disabled: false, daysLeft: 0 }, 'Expired', 'err'],
    [{ disabled: false, daysLeft: null }, 'Active', 'ok'],
    [{ disabled: true, daysLeft: 0 }, 'Off', 'idle'],
    [{ disabled: true, daysLeft: 40 }, 'Off', 'idle'],
  ])('%o reads %s', (account, label, tone) => {
    expect(planState(account)).toEqual({ label, tone });
  });
});

describe('time left', () => {
  const end = '2025-03-05T12:00:00Z';
  it.each([
    [{ expiresAt: null, daysLeft: null }, { kind: 'no-end' }],
    [{ expiresAt: end, daysLeft: 0 }, { kind: 'ended', date: '5 Mar' }],
    [{ expiresAt: end, daysLeft: 1 }, { kind: 'left', days: '1 day', date: '5 Mar' }],
    [{ expiresAt: end, daysLeft: 12 }, { kind: 'left', days: '12 days', date: '5 Mar' }],
  ])('%o', (account, want) => {
    process.env.TZ = 'UTC';
    expect(timeLeft(account, 'en-GB')).toEqual(want);
  });
});

describe('the end date field', () => {
  it.each(['UTC', 'Pacific/Auckland', 'America/Los_Angeles', 'Asia/Kolkata'])(
    'a date set in %s comes back as the same date in the field and in the text',
    (zone) => {
      process.env.TZ = zone;
      const sent = endOfDayIso('2025-03-05');
      expect(sent).not.toBeNull();
      expect(localDateValue(sent)).toBe('2025-03-05');
      expect(endDateText(sent as string, 'en-GB')).toBe('5 Mar');
      expect(new Date(sent as string).getHours()).toBe(23);
    },
  );

  it('an empty field stands for no end, and no end gives an empty field', () => {
    expect(endOfDayIso('')).toBeNull();
    expect(localDateValue(null)).toBe('');
  });
});

describe('search and number fields', () => {
  const account = { name: 'Ragnarok Rising', owner: 'anna', plan: 'Pro' };
  it.each([
    ['', true],
    ['  RAGNAROK ', true],
    ['ann', true],
    ['pro', true],
    ['basic', false],
  ])('search %j passes: %s', (search, passes) => {
    expect(matchesSearch(account, search)).toBe(passes);
  });

  it('an account without owner is searched by name and plan only', () => {
    expect(matchesSearch({ ...account, owner: null }, 'anna')).toBe(false);
  });

  it('number fields keep digits only', () => {
    expect(digitsOnly('1a2-3 .4')).toBe('1234');
  });
});
