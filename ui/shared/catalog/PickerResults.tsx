import type { ReactNode } from 'react';
import { pickerResultCap } from './catalog-types.ts';
import type { SearchResult } from './item-search.ts';
import { pickerTexts } from './picker-texts.ts';

/**
 * The result area of a picker: the loading text until the catalog is there, the no-match text, or the grid with
 * the "Showing … of …" line under it when more matched than it draws.
 */
export function PickerResults<T>({
  result,
  query,
  loadingText,
  countText,
  gridClass,
  cell,
}: {
  result: SearchResult<T> | null;
  query: string;
  loadingText: string;
  countText: (count: number) => string;
  gridClass: string;
  cell: (entry: T, index: number) => ReactNode;
}) {
  if (result === null) return <p className="picker-note" role="status">{loadingText}</p>;
  if (result.count === 0) return <p className="picker-note" role="status">{pickerTexts.nothingMatches(query)}</p>;
  return (
    <>
      <div className={gridClass}>{result.shown.map(cell)}</div>
      {result.count > pickerResultCap && <p className="picker-more">{pickerTexts.showingSome(countText(result.count))}</p>}
    </>
  );
}
