import { useDeferredValue, type ReactNode } from 'react';
import { pickerResultCap } from './catalog-types.ts';
import type { SearchResult } from './item-search.ts';
import { pickerTexts } from './picker-texts.ts';

/**
 * How many cells are drawn with the keystroke: more than fill the result area's 320 pixels at six columns. The
 * rest of the results follow in a render React may spread over frames, so that a short query's long list does not
 * hold up the frame that shows the letter typed.
 */
export const firstDrawnCells = 42;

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
  // The result the deferred render has caught up with; null on opening, so that opening draws in two steps too.
  const settled = useDeferredValue(result, null);
  if (result === null) return <p className="picker-note" role="status">{loadingText}</p>;
  if (result.count === 0) return <p className="picker-note" role="status">{pickerTexts.nothingMatches(query)}</p>;
  const drawn = settled === result ? result.shown : result.shown.slice(0, firstDrawnCells);
  return (
    <>
      <div className={gridClass}>{drawn.map(cell)}</div>
      {result.count > pickerResultCap && <p className="picker-more">{pickerTexts.showingSome(countText(result.count))}</p>}
    </>
  );
}
