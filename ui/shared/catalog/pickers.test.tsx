import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Catalog, CatalogItem } from './catalog-types.ts';
import { DinoPicker } from './DinoPicker.tsx';
import { categoryIcon, iconCategories } from './category-icons.ts';
import { ItemIcon } from './ItemIcon.tsx';
import { ItemPicker } from './ItemPicker.tsx';
import { itemIndex, searchItems } from './item-search.ts';
import { StoredItemName } from './StoredItemName.tsx';
import { realCatalog } from './testing/real-catalog.ts';

const catalog: Catalog = await realCatalog();

const cellNames = () => screen.queryAllByRole('button').filter((b) => b.hasAttribute('data-picker-cell')).map((b) => b.querySelector('.picker-cell-name')?.textContent);

/** A screen with a button that opens the picker in place, as the kits and pools screens do. */
function Opener({ which, catalogShown, onPick }: { which: 'item' | 'dino'; catalogShown: Catalog | null; onPick: (name: string) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <div>
      <button type="button" onClick={() => setOpen(true)}>
        Add
      </button>
      {open &&
        (which === 'item' ? (
          <ItemPicker catalog={catalogShown} onClose={() => setOpen(false)} onPick={(item) => (onPick(item.name), setOpen(false))} />
        ) : (
          <DinoPicker catalog={catalogShown} onClose={() => setOpen(false)} onPick={(species) => (onPick(species.name), setOpen(false))} />
        ))}
    </div>
  );
}

async function openPicker(which: 'item' | 'dino', catalogShown: Catalog | null = catalog) {
  const user = userEvent.setup();
  const onPick = vi.fn();
  render(<Opener which={which} catalogShown={catalogShown} onPick={onPick} />);
  await user.click(screen.getByRole('button', { name: 'Add' }));
  return { user, onPick, opener: screen.getByRole('button', { name: 'Add' }) };
}

describe('ItemPicker', { timeout: 20_000 }, () => {
  it('takes the focus, and with the keyboard alone finds, walks and picks; the focus goes back to the opener', async () => {
    const { user, onPick, opener } = await openPicker('item');
    expect(screen.getByRole('searchbox', { name: 'Search items' })).toHaveFocus();
    expect(screen.getByPlaceholderText('Search items, e.g. flak or ingot')).toBeInTheDocument();
    await user.keyboard('flak');
    expect(cellNames()).toEqual(['Flak Helmet', 'Flak Chestpiece', 'Flak Gauntlets', 'Flak Leggings', 'Flak Boots']);
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('button', { name: /Flak Helmet/ })).toHaveFocus();
    await user.keyboard('{ArrowRight}{ArrowRight}{ArrowLeft}');
    expect(screen.getByRole('button', { name: /Flak Chestpiece/ })).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(onPick).toHaveBeenCalledWith('Flak Chestpiece');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
  });

  it('Enter in the field picks the best result; Escape anywhere inside closes it', async () => {
    const { user, onPick, opener } = await openPicker('item');
    await user.keyboard('ingot{Enter}');
    expect(onPick).toHaveBeenCalledWith('Metal Ingot');
    await user.click(opener);
    expect(screen.getByRole('searchbox')).toHaveValue('');
    await user.click(within(screen.getByRole('group', { name: 'Category' })).getByRole('button', { name: /^Armor/ }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
  });

  it('category chips: most items first after All, pressing narrows, pressing again clears', async () => {
    const { user } = await openPicker('item');
    const chips = screen.getByRole('group', { name: 'Category' });
    const all = within(chips).getByRole('button', { name: 'All' });
    expect(all).toHaveAttribute('aria-pressed', 'true');
    expect(chips.querySelectorAll('button')[1]?.textContent).toMatch(/^Consumable/);
    const resource = within(chips).getByRole('button', { name: /^Resource/ });
    await user.click(resource);
    expect(resource).toHaveAttribute('aria-pressed', 'true');
    expect(cellNames().slice(0, 3)).toEqual(['Metal Ingot', 'Polymer', 'Element']);
    await user.type(screen.getByRole('searchbox'), 'metal');
    expect(cellNames()).toContain('Metal Ingot');
    expect(cellNames()).not.toContain('Flak Helmet');
    await user.click(resource);
    expect(all).toHaveAttribute('aria-pressed', 'true');
    expect(cellNames()[0]).toBe('Flak Helmet');
  });

  it.each([
    ['no catalog yet', null, '', 'Loading the item list…'],
    ['no match, the query as typed', catalog, ' zz q ', 'Nothing matches “ zz q ”.'],
    ['more than the cap', catalog, '', `Showing 120 of ${catalog.items.length.toLocaleString()}. Search to narrow it down.`],
  ])('%s', async (_, shown, query, text) => {
    const { user } = await openPicker('item', shown);
    if (query) await user.type(screen.getByRole('searchbox'), query);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it('draws all 120 results of a short query in rank order, also right after the field was cleared', async () => {
    const { user } = await openPicker('item');
    const field = screen.getByRole('searchbox');
    // Cells past the first screenful come a screenful a frame: a new query while they come starts its own.
    await user.keyboard('saddle');
    await user.clear(field);
    await user.keyboard('s');
    const ranked = searchItems(itemIndex(catalog), 's', null).shown.map((item) => item.name);
    expect(ranked).toHaveLength(120);
    await waitFor(() => expect(cellNames()).toEqual(ranked));
  });
});

describe('DinoPicker', { timeout: 20_000 }, () => {
  it('finds by name and variant, tooltips the blueprint, walks with arrows and picks', async () => {
    const { user, onPick } = await openPicker('dino');
    expect(screen.getByPlaceholderText('Search dinos, e.g. rex or wyvern')).toHaveFocus();
    expect(screen.queryByRole('group', { name: 'Category' })).toBeNull();
    await user.keyboard('rex');
    expect(cellNames()).toEqual(['Rex', 'Rex Ghost', 'Skeletal Rex', 'Tek Rex', 'X-Rex']);
    const rex = catalog.species.find((species) => species.name === 'Rex');
    expect(screen.getByRole('button', { name: 'Rex' })).toHaveAttribute('title', rex?.blueprint);
    await user.keyboard('{ArrowDown}{ArrowDown}{ArrowUp}{ArrowDown}{End}{Enter}');
    expect(onPick).toHaveBeenCalledWith('X-Rex');
  });

  it('shows the loading text without a catalog, and the plain count past the cap', async () => {
    const { unmount } = render(<DinoPicker catalog={null} onPick={vi.fn()} onClose={vi.fn()} />);
    expect(screen.getByText('Loading the dino list…')).toBeInTheDocument();
    unmount();
    await openPicker('dino');
    expect(screen.getByText(`Showing 120 of ${catalog.species.length}. Search to narrow it down.`)).toBeInTheDocument();
  });
});

describe('ItemIcon', () => {
  const item: CatalogItem = { name: 'Aberrant Sword Skin', className: 'S', blueprint: '/Game/S.S', category: 'Skin', icon: 'icons/HUD_ElementSword_Icon.webp' };

  it('shows the icon lazily with empty alternative text, and without one the line icon of its category, tinted', () => {
    const { container } = render(
      <>
        <ItemIcon item={item} />
        <ItemIcon item={{ ...item, icon: null }} />
        <ItemIcon item={{ ...item, icon: null, category: 'Weapon' }} />
      </>,
    );
    const [withIcon, skin, weapon] = container.querySelectorAll('.item-icon');
    const image = withIcon?.querySelector('img');
    expect(image).toHaveAttribute('src', 'ark/icons/HUD_ElementSword_Icon.webp');
    expect(image).toHaveAttribute('loading', 'lazy');
    expect(image).toHaveAttribute('alt', '');
    expect(withIcon?.querySelector('svg')).toBeNull();
    expect(skin?.querySelector('img')).toBeNull();
    expect(skin).toHaveClass('item-icon-skin');
    expect(weapon).toHaveClass('item-icon-weapon');
    // Two categories, two different pictures.
    expect(skin?.querySelector('svg')?.innerHTML).toBeTruthy();
    expect(skin?.querySelector('svg')?.innerHTML).not.toBe(weapon?.querySelector('svg')?.innerHTML);
  });

  it('every category of the shipped catalog has an icon of its own', () => {
    const categories = new Set(catalog.items.map((each) => each.category));
    expect([...categories].filter((category) => !iconCategories.includes(category))).toEqual([]);
    expect(new Set(iconCategories.map((category) => categoryIcon(category).Icon)).size).toBe(iconCategories.length);
  });

  it('a stored blueprint the catalog lacks shows its class name with an empty tile', () => {
    const { container } = render(<StoredItemName catalog={catalog} blueprint="/Game/Mods/X/PrimalItem_Gone.PrimalItem_Gone" />);
    expect(container.textContent).toBe('PrimalItem_Gone');
    expect(container.querySelector('.item-icon img')).toBeNull();
    expect(container.querySelector('.item-icon svg')).toBeNull();
  });
});
