import { describe, expect, it, vi } from 'vitest';
import type { Catalog, CatalogItem } from './catalog-types.ts';
import { itemIndex, searchItems } from './item-search.ts';
import { catalogLoader, catalogTexts } from './load-catalog.ts';
import { classNameFromBlueprint, itemIconPath, itemName, oneLine, speciesLabel } from './naming.ts';
import { searchSpecies } from './dino-search.ts';
import { realCatalog } from './testing/real-catalog.ts';

const catalog: Catalog = await realCatalog();
const names = (items: readonly CatalogItem[]) => items.map((item) => oneLine(item.name));

const files = {
  'ark/items.json': [{ name: 'Flak Helmet', className: 'A', blueprint: '/Game/A.A', category: 'Armor', icon: null }],
  'ark/dinos.json': { source: 'x', species: [], colors: [{ id: 1, name: 'Red', hex: '#ff0000' }] },
};

function fakeFiles(answer: (path: string, attempt: number) => Response | Promise<Response>) {
  let attempt = 0;
  const fetchFile = vi.fn((path: string) => Promise.resolve(answer(path, path === 'ark/items.json' ? ++attempt : attempt)));
  return { fetchFile, load: catalogLoader(fetchFile) };
}

describe('catalog loader', () => {
  it('gives every caller the same load, fetching both files once', async () => {
    const { fetchFile, load } = fakeFiles((path) => Response.json(files[path as keyof typeof files]));
    const [first, second] = await Promise.all([load(), load()]);
    expect(first).toBe(second);
    expect(await load()).toBe(first);
    expect(fetchFile.mock.calls.map(([path]) => path)).toEqual(['ark/items.json', 'ark/dinos.json']);
    expect(first.itemByBlueprint.get('/Game/A.A')?.name).toBe('Flak Helmet');
    expect(first.colourById.get(1)?.hex).toBe('#ff0000');
  });

  it.each([
    ['the items file fails', (path: string) => new Response('', { status: path === 'ark/items.json' ? 404 : 200 }), catalogTexts.itemsFailed],
    ['the dinos file fails', (path: string) => (path === 'ark/dinos.json' ? new Response('', { status: 500 }) : Response.json([])), catalogTexts.dinosFailed],
    ['a body is not JSON', () => new Response('<html>'), /JSON/],
  ])('%s: the load fails with its text and the next call fetches both again', async (_, failing, message) => {
    const { fetchFile, load } = fakeFiles((path, attempt) => (attempt === 1 ? failing(path) : Response.json(files[path as keyof typeof files])));
    await expect(load()).rejects.toThrow(message);
    const catalogAfter = await load();
    expect(catalogAfter.items).toHaveLength(1);
    expect(fetchFile).toHaveBeenCalledTimes(4);
  });

  it('a failure with no answer passes the underlying message on', async () => {
    const { load } = fakeFiles(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(load()).rejects.toThrow('Failed to fetch');
  });
});

describe('naming', () => {
  it.each([
    ['/Game/PrimalEarth/CoreBlueprints/Resources/PrimalItemResource_MetalIngot.PrimalItemResource_MetalIngot', 'PrimalItemResource_MetalIngot'],
    ['/Game/Mods/Thing.Thing_C', 'Thing'],
    ['NoSlashes.Here', 'NoSlashes'],
    ['/Game/NoDot', 'NoDot'],
  ])('classNameFromBlueprint(%s) = %s', (path, className) => {
    expect(classNameFromBlueprint(path)).toBe(className);
  });

  it('labels species with their variant and shows stored blueprints the catalog lacks by class name', () => {
    const wyvern = catalog.species.find((species) => species.variant === 'Ragnarok' && species.name === 'Fire Wyvern');
    expect(wyvern && speciesLabel(wyvern)).toBe('Fire Wyvern (Ragnarok)');
    expect(itemName(catalog, '/Game/Mods/Gone/PrimalItem_Gone.PrimalItem_Gone')).toBe('PrimalItem_Gone');
    expect(itemName(null, '/Game/X/PrimalItemArmor_MetalHelmet.PrimalItemArmor_MetalHelmet')).toBe('PrimalItemArmor_MetalHelmet');
    const portal = catalog.items.find((item) => item.name.includes('\n'));
    expect(portal && itemName(catalog, portal.blueprint)).not.toContain('\n');
  });

  it('icon paths sit under ark/, none without an icon', () => {
    const item = { name: 'x', className: 'x', blueprint: 'x', category: 'Misc' };
    expect(itemIconPath({ ...item, icon: 'icons/HUD_ElementSword_Icon.webp' })).toBe('ark/icons/HUD_ElementSword_Icon.webp');
    expect(itemIconPath({ ...item, icon: null })).toBeNull();
    expect(itemIconPath(null)).toBeNull();
  });
});

describe('item search on the shipped catalog', () => {
  const index = itemIndex(catalog);
  const pinnedNames = [
    'Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots',
    'Tek Helmet', 'Tek Chestpiece', 'Tek Gauntlets', 'Tek Leggings', 'Tek Boots',
    'Fabricated Sniper Rifle', 'Assault Rifle', 'Pump-Action Shotgun', 'Longneck Rifle', 'Fabricated Pistol',
    'Compound Bow', 'Metal Hatchet', 'Metal Pick', 'Metal Ingot', 'Polymer', 'Element',
  ];

  it.each([
    { query: '', category: null, starts: pinnedNames, count: catalog.items.length },
    { query: 'metal', category: null, starts: ['Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots', 'Metal Hatchet', 'Metal Pick', 'Metal Ingot', 'Metal', 'Metal Arrow', 'Metal Billboard'] },
    { query: 'ingot', category: null, starts: ['Metal Ingot', 'Scrap Metal Ingot'] },
    { query: 'flak', category: null, exactly: ['Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots'] },
    { query: '  FLAK ', category: null, exactly: ['Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots'] },
    { query: '', category: 'Resource', starts: ['Metal Ingot', 'Polymer', 'Element'], count: catalog.items.filter((item) => item.category === 'Resource').length },
    { query: 'helmet', category: 'Skin', noneOf: ['Flak Helmet', 'Tek Helmet'] },
    { query: 'zzzz', category: null, exactly: [] },
  ])('"$query" in $category', ({ query, category, starts, exactly, count, noneOf }) => {
    const result = searchItems(index, query, category);
    const shown = names(result.shown);
    if (starts) expect(shown.slice(0, starts.length)).toEqual(starts);
    if (exactly) expect(shown).toEqual(exactly);
    if (count !== undefined) expect(result.count).toBe(count);
    if (noneOf) for (const name of noneOf) expect(shown).not.toContain(name);
    if (category) expect(result.shown.every((item) => item.category === category)).toBe(true);
    expect(result.shown.length).toBe(Math.min(120, result.count));
  });

  it('the pinned class-name match ranks metal items by pin, name prefix, then name, and counts all matches', () => {
    const all = catalog.items.filter((item) => `${item.name} ${item.className}`.toLowerCase().includes('metal'));
    const result = searchItems(index, 'metal', null);
    expect(result.count).toBe(all.length);
    const unpinned = names(result.shown.slice(8));
    const prefixed = unpinned.filter((name) => name.toLowerCase().startsWith('metal'));
    expect(unpinned.slice(0, prefixed.length)).toEqual(prefixed);
  });

  it('after the pinned items, the rest follow by name in the user\'s collation', () => {
    const collator = new Intl.Collator(undefined);
    const rest = names(searchItems(index, '', null).shown.slice(21));
    expect(rest).toEqual([...rest].sort(collator.compare));
    const first = catalog.items.filter((item) => !pinnedNames.includes(oneLine(item.name))).map((item) => oneLine(item.name)).sort(collator.compare)[0];
    expect(rest[0]).toBe(first);
  });

  it('chips: one per category, most items first', () => {
    const counts = index.chips.map((chip) => chip.count);
    expect(counts).toEqual([...counts].sort((a, b) => b - a));
    expect(index.chips.reduce((sum, chip) => sum + chip.count, 0)).toBe(catalog.items.length);
    expect(index.chips[0]?.category).toBe('Consumable');
  });
});

describe('species search on the shipped catalog', () => {
  it.each([
    ['coel', ['Coelacanth', 'Coelacanth (Ocean)', 'Coelacanth (Ocean VDay)', 'Coelacanth (VDay)', 'Aberrant Coelacanth (Aberrant)', 'Aberrant Coelacanth (Aberrant VDay)']],
    ['rex', ['Rex', 'Rex Ghost', 'Skeletal Rex', 'Tek Rex', 'X-Rex']],
  ])('"%s" gives %j', (query, labels) => {
    expect(searchSpecies(catalog, query).shown.map(speciesLabel)).toEqual(labels);
  });

  it('a variant word finds species; no query keeps file order', () => {
    expect(searchSpecies(catalog, 'ragnarok').shown.map(speciesLabel)).toContain('Fire Wyvern (Ragnarok)');
    const all = searchSpecies(catalog, '');
    expect(all.count).toBe(catalog.species.length);
    expect(all.shown).toEqual(catalog.species.slice(0, 120));
  });
});
