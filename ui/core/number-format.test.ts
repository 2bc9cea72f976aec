import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => vi.resetModules());

describe('groupedNumber', () => {
  it.each([
    [['en-US'], '112,432'],
    [['de-DE', 'en'], '112.432'],
  ])('groups digits in the web view language %j, whatever the engine default', async (languages, text) => {
    vi.stubGlobal('navigator', { ...navigator, languages, language: languages[0] });
    const { groupedNumber } = await import('./number-format.ts');
    expect(groupedNumber(112_432)).toBe(text);
  });
});
