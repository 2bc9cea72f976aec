import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => vi.resetModules());

describe('dateTimeFormat', () => {
  it.each([
    [['en-US'], 'Mar 5'],
    [['de-DE', 'en'], '5. März'],
  ])('writes dates in the web view language %j, whatever the engine default', async (languages, text) => {
    vi.stubGlobal('navigator', { ...navigator, languages, language: languages[0] });
    const { dateTimeFormat } = await import('./date-time-format.ts');
    expect(dateTimeFormat({ day: 'numeric', month: 'short', timeZone: 'UTC' }).format(Date.UTC(2026, 2, 5))).toBe(text);
  });

  it('makes one format per set of options', async () => {
    const { dateTimeFormat } = await import('./date-time-format.ts');
    expect(dateTimeFormat({ hour: '2-digit' })).toBe(dateTimeFormat({ hour: '2-digit' }));
    expect(dateTimeFormat({ hour: '2-digit' })).not.toBe(dateTimeFormat({ minute: '2-digit' }));
  });
});
