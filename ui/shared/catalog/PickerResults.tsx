import { startTransition, useEffect, useState, type ReactNode } from 'react';
import { pickerResultCap } from './catalog-types.ts';
import type { SearchResult } from './item-search.ts';
import { pickerTexts } from './picker-texts.ts';

// The rows of cells the 320-pixel result area shows (46-pixel cells, 4-pixel gaps), and one more.
const rowsInView = 8;
// Until the grid has been laid out once: enough for six columns.
const columnsBeforeLayout = 6;

/** How many columns the grid lays out, followed as its width changes (read after layout, never forcing one). */
function useGridColumns(): [(grid: HTMLDivElement | null) => void, number] {
  const [grid, setGrid] = useState<HTMLDivElement | null>(null);
  const [columns, setColumns] = useState(columnsBeforeLayout);
  useEffect(() => {
    // Without the observer (a test's document), the count before layout stands.
    if (!grid || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      const tracks = getComputedStyle(grid).gridTemplateColumns.split(' ').filter((track) => track !== '').length;
      if (tracks > 0) setColumns(tracks);
    });
    observer.observe(grid);
    return () => observer.disconnect();
  }, [grid]);
  return [setGrid, columns];
}

/**
 * How many of a result's `total` cells are drawn: `step` with the render that brings the result, then `step` more in
 * each frame after, so that no frame lays out a whole long list of new cells.
 */
function useCellsDrawn(result: unknown, step: number, total: number): number {
  // Each step names the result it belongs to; a count kept for another result means the first step of this one. (No
  // reset during render: a reset there is lost when React replays a step of the old result that it had set aside.)
  const [progress, setProgress] = useState<{ result: unknown; count: number } | null>(null);
  const count = progress !== null && progress.result === result ? progress.count : step;
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() =>
      startTransition(() => setProgress((now) => ({ result, count: (now !== null && now.result === result ? now.count : step) + step }))),
    );
    return () => cancelAnimationFrame(frame);
  }, [result, count, step, total]);
  return Math.min(count, total);
}

/**
 * The result area of a picker: the loading text until the catalog is there, the no-match text, or the grid with
 * the "Showing … of …" line under it when more matched than it draws. A keystroke draws the cells in view; the rest
 * follow a screenful a frame, so that a short query's long list does not hold up the frame that shows the letter
 * typed, nor any frame after it.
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
  const [gridRef, columns] = useGridColumns();
  const count = useCellsDrawn(result, columns * rowsInView, result?.shown.length ?? 0);
  if (result === null) return <p className="picker-note" role="status">{loadingText}</p>;
  if (result.count === 0) return <p className="picker-note" role="status">{pickerTexts.nothingMatches(query)}</p>;
  const drawn = result.shown.slice(0, count);
  return (
    <>
      <div ref={gridRef} className={gridClass}>
        {drawn.map(cell)}
      </div>
      {result.count > pickerResultCap && <p className="picker-more">{pickerTexts.showingSome(countText(result.count))}</p>}
    </>
  );
}
