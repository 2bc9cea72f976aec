import { pickerResultCap } from './catalog-types.ts';

export const pickerTexts = {
  itemPlaceholder: 'Search items, e.g. flak or ingot',
  dinoPlaceholder: 'Search dinos, e.g. rex or wyvern',
  itemPanel: 'Pick an item',
  itemField: 'Search items',
  dinoField: 'Search dinos',
  dinoPanel: 'Pick a dino',
  loadingItems: 'Loading the item list…',
  loadingDinos: 'Loading the dino list…',
  allChip: 'All',
  nothingMatches: (query: string) => `Nothing matches “${query}”.`,
  /** `count` as it is shown: with digit grouping for items, plain for dinos. */
  showingSome: (count: string) => `Showing ${pickerResultCap} of ${count}. Search to narrow it down.`,
} as const;
