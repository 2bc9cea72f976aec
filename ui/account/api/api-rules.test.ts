import { describe, expect, it } from 'vitest';
import { canText, parseIpList, scopeGroups, serversText, toggleGroup } from './api-rules.ts';

const points = scopeGroups[2];

describe('API key rules', () => {
  it('a group held only in part is unticked and left out of Can; ticking completes it, ticking again clears it', () => {
    if (!points) throw new Error('no points group');
    expect(canText(['points.read'])).toBe('');
    const completed = toggleGroup(['points.read', 'custom.scope'], points);
    expect(completed).toEqual(['points.read', 'custom.scope', 'points.write']);
    expect(canText(completed)).toBe('Points');
    expect(toggleGroup(completed, points)).toEqual(['custom.scope']);
  });

  it.each([
    [[], 'Nothing yet'],
    [['moderation', 'players.read'], 'Read players and servers, Moderation'],
  ])('Can of %j', (scopes, text) => expect(canText(scopes)).toBe(text));

  it.each([
    [null, 'All'],
    [['a'], '1 server'],
    [['a', 'b'], '2 servers'],
  ])('Servers of %j', (ids, text) => expect(serversText(ids)).toBe(text));

  it.each([
    [' , ,  ', null],
    ['203.0.113.7, 198.51.100.2  10.0.0.1', ['203.0.113.7', '198.51.100.2', '10.0.0.1']],
  ])('address field %j', (text, list) => expect(parseIpList(text)).toEqual(list));
});
