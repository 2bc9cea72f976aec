import { describe, expect, it } from 'vitest';
import { paletteIndex, searchMemo, searchPalette, type PaletteEntry } from './palette-search.ts';

const entries: PaletteEntry[] = [
  { id: 'screen:/kits', kind: 'screen', label: 'Kits' },
  { id: 'screen:/bots', kind: 'screen', label: 'Bots' },
  { id: 'kit:1', kind: 'kit', label: '/kit pvp', also: ['pvp'] },
  { id: 'kit:2', kind: 'kit', label: '/kit starter', also: ['starter'] },
  { id: 'kit:3', kind: 'kit', label: '/kit kits-for-all', also: ['kits-for-all'] },
  { id: 'player:a', kind: 'player', label: 'Pvpking', also: ['Anna'] },
  { id: 'player:b', kind: 'player', label: 'Dodo', also: ['Bert'] },
  { id: 'bot:9', kind: 'bot', label: 'Bot 4f2a9c', also: ['Island PvP'] },
];
const index = paletteIndex(entries);
const ids = (query: string, recent: string[] = [], limit = 20) => searchPalette([index], query, { recent, limit }).shown.map((entry) => entry.id);

describe('palette search', () => {
  it.each([
    // A label or other text that starts with the query comes before one that only holds it.
    ['pv', [], ['player:a', 'kit:1', 'bot:9']],
    ['PVP ', [], ['player:a', 'kit:1', 'bot:9']],
    // "kit" starts the screen's label and kits-for-all's name; the other kits only hold it.
    ['kit', [], ['screen:/kits', 'kit:3', 'kit:1', 'kit:2']],
    // A recent choice goes first, most recent first, whatever its group.
    ['kit', ['kit:2', 'kit:1'], ['kit:2', 'kit:1', 'screen:/kits', 'kit:3']],
    // A name beside the label finds the entry; texts never match across their join.
    ['anna', [], ['player:a']],
    ['pvpkinganna', [], []],
    // An empty query shows screens and recent choices only.
    ['', ['player:b'], ['player:b', 'screen:/bots', 'screen:/kits']],
  ])('%j with recent %j gives %j', (query, recent, expected) => {
    expect(ids(query, recent)).toEqual(expected);
  });

  it('counts every match while showing only the limit, best first', () => {
    const many: PaletteEntry[] = Array.from({ length: 120 }, (_, i) => ({ id: `bot:${i}`, kind: 'bot', label: `Bot x${String(i).padStart(3, '0')}` }));
    many.push({ id: 'bot:prefix', kind: 'bot', label: 'x-ray' });
    const result = searchPalette([paletteIndex(many)], 'x', { limit: 10 });
    expect(result.count).toBe(121);
    expect(result.shown.map((entry) => entry.id)).toEqual(['bot:prefix', 'bot:0', 'bot:1', 'bot:2', 'bot:3', 'bot:4', 'bot:5', 'bot:6', 'bot:7', 'bot:8']);
  });

  it('leaves out matches the caller refuses, without counting them', () => {
    const refused = new Set(entries.filter((entry) => entry.id === 'kit:3'));
    const result = searchPalette([index], 'kit', { limit: 20, rejected: refused });
    expect(result.shown.map((entry) => entry.id)).toEqual(['screen:/kits', 'kit:1', 'kit:2']);
    expect(result.count).toBe(3);
  });

  it('with a memo, a query typed key by key, taken back or searched in new indexes gives what a fresh search gives', () => {
    const memo = searchMemo<PaletteEntry>();
    const fresh = (query: string, over = [index]) => searchPalette(over, query, { limit: 20 }).shown;
    const kept = (query: string, over = [index]) => searchPalette(over, query, { limit: 20, memo }).shown;
    for (const query of ['k', 'ki', 'kit', 'kit ', 'kit s', 'kit', 'k', 'p', 'pv', '', 'pv']) expect(kept(query)).toEqual(fresh(query));
    const more = paletteIndex([...entries, { id: 'kit:4', kind: 'kit', label: '/kit pvp2', also: ['pvp2'] }]);
    expect(kept('pvp', [more])).toEqual(fresh('pvp', [more]));
    expect(kept('pvp', [more]).map((entry) => entry.id)).toContain('kit:4');
  });
});
