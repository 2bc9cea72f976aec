import { describe, expect, it } from 'vitest';
import { boostProblem, boostSummary, chooseRepeat, multiplierText, newBoost, toggleDay, validationTexts, type Boost } from './boost-form.ts';

const boost = (fields: Partial<Boost>): Boost => ({ ...newBoost(), name: 'Weekend boost', startMin: 0, endMin: 1439, ...fields });

describe('boost texts and rules', () => {
  it.each([
    [2, '2x'],
    [1.5, '1.5x'],
    [1.25, '1.25x'],
    [1.999, '2x'],
  ])('multiplier %s reads %s', (value, text) => expect(multiplierText(value)).toBe(text));

  it.each([
    ['weekend all day', boost({ days: [6, 0] }), 'Weekends, all day'],
    ['weekend either order, stored 00:00 to 00:00', boost({ days: [0, 6], endMin: 0 }), 'Weekends, all day'],
    ['every day of the week', boost({ days: [0, 1, 2, 3, 4, 5, 6], startMin: 1080, endMin: 1200 }), 'Every day, 18:00-20:00'],
    ['some days in list order', boost({ days: [5, 1], startMin: 1320, endMin: 120 }), 'Fri, Mon, 22:00-02:00'],
    ['daily', boost({ repeat: 'daily', startMin: 1080, endMin: 1200 }), 'Every day, 18:00-20:00'],
    ['once with a missing end', boost({ repeat: 'once', startsAt: null, endsAt: null }), '? to ?'],
  ])('summary: %s', (_name, value, text) => expect(boostSummary(value)).toBe(text));

  it.each([
    ['blank name first', boost({ name: '  ', startMin: 0, endMin: 0 }), validationTexts.noName],
    ['new boost with equal times', boost({ endMin: 0 }), validationTexts.sameTimes],
    ['22:00 to 02:00 is fine', boost({ startMin: 1320, endMin: 120 }), null],
    ['once without times', boost({ repeat: 'once' }), validationTexts.noTimes],
    ['once ending at its start', boost({ repeat: 'once', startsAt: '2026-03-14T18:00:00.000Z', endsAt: '2026-03-14T18:00:00.000Z' }), validationTexts.endBeforeStart],
    ['weekly without days', boost({ days: [] }), validationTexts.noDays],
    ['daily without days is fine', boost({ repeat: 'daily', days: [] }), null],
    ['a webhook that is not Discord', boost({ webhookUrl: 'https://example.com/x' }), validationTexts.badWebhook],
  ])('validation: %s', (_name, value, message) => expect(boostProblem(value)).toBe(message));

  it('choosing Once fills in a day from now only when no start was set; a repeating kind widens equal times', () => {
    const now = new Date('2026-03-14T10:00:00.000Z');
    const once = chooseRepeat(newBoost(), 'once', now);
    expect([once.startsAt, once.endsAt]).toEqual(['2026-03-14T10:00:00.000Z', '2026-03-15T10:00:00.000Z']);
    const kept = chooseRepeat({ ...once, startsAt: '2026-01-01T00:00:00.000Z' }, 'once', now);
    expect(kept.startsAt).toBe('2026-01-01T00:00:00.000Z');
    expect(kept.endsAt).toBe('2026-03-15T10:00:00.000Z');
    const weekly = chooseRepeat(newBoost(), 'weekly', now);
    expect([weekly.startMin, weekly.endMin]).toEqual([0, 1439]);
    expect(chooseRepeat({ ...newBoost(), startMin: 60, endMin: 120 }, 'daily', now).startMin).toBe(60);
  });

  it('days picked Sunday then Saturday are stored sorted', () => {
    expect(toggleDay(toggleDay([], 0), 6)).toEqual([0, 6]);
    expect(toggleDay([1, 6], 3)).toEqual([1, 3, 6]);
    expect(toggleDay([0, 6], 6)).toEqual([0]);
  });
});
