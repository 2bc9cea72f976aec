import { describe, expect, it } from 'vitest';
import { changedQuery, filtersOf, localDayBound, logsPath, logsRequestPath } from './log-filters.ts';

describe('logs address', () => {
  it.each([
    [{ q: 'a&b=c #1' }, 'q=a%26b%3Dc+%231'],
    [{ player: 'x:2535/4?', name: 'Zoë <b>' }, 'player=x%3A2535%2F4%3F&name=Zo%C3%AB+%3Cb%3E'],
    [{ types: 'points,request', botId: 'ab/cd' }, 'types=points%2Crequest&botId=ab%2Fcd'],
    [{ q: '100%' }, 'q=100%25'],
  ])('round trip of %o', (changes, encoded) => {
    const query = changedQuery(new URLSearchParams(), changes);
    expect(query.toString()).toBe(encoded);
    const path = logsPath(query);
    const back = filtersOf(new URLSearchParams(path.slice('/logs?'.length)));
    for (const [key, value] of Object.entries(changes)) {
      expect(key === 'types' ? back.types.join(',') : back[key as 'q']).toBe(value);
    }
  });

  it('an emptied key leaves the address, the others stay', () => {
    const query = changedQuery(new URLSearchParams('types=bot&q=rex&serverId=s1'), { types: '', q: 'dodo' });
    expect(query.toString()).toBe('q=dodo&serverId=s1');
    expect(logsPath(new URLSearchParams())).toBe('/logs');
  });

  it('ignores a date that is not a day', () => {
    expect(filtersOf(new URLSearchParams('from=yesterday&to=2025-02-30x')).from).toBe('');
  });

  it('a one-day range covers that whole local day', () => {
    const from = localDayBound('2025-03-12', false);
    const to = localDayBound('2025-03-12', true);
    expect(new Date(from).getHours()).toBe(0);
    expect(new Date(from).getDate()).toBe(12);
    expect(Date.parse(to) - Date.parse(from)).toBe(24 * 3_600_000 - 1);
  });

  it('asks for the page with the keys in order and the cursor last', () => {
    const filters = filtersOf(new URLSearchParams('q=a%26b&types=bot,osd&player=x%3A1&name=Rex&botId=b1&serverId=s1'));
    expect(logsRequestPath(filters, '17.4')).toBe('/account/logs?limit=50&types=bot%2Cosd&serverId=s1&player=x%3A1&botId=b1&q=a%26b&cursor=17.4');
  });
});
