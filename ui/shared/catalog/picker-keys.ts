// Arrow keys between the result cells of a picker: the grid's column count is read from the drawn layout.

/** How many cells share the first cell's row (1 when nothing is laid out, as in tests without layout). */
function columnCount(cells: readonly HTMLElement[]): number {
  const first = cells[0];
  if (!first) return 1;
  const top = first.offsetTop;
  let count = 0;
  for (const cell of cells) {
    if (cell.offsetTop !== top) break;
    count += 1;
  }
  const laidOut = cells.some((cell) => cell.offsetLeft !== first.offsetLeft || cell.offsetTop !== top);
  return laidOut ? count : 1;
}

/**
 * The cell that `key` moves to from cell `from` (an index), "field" to go back up to the search field, or null when
 * the key does not move.
 */
export function cellAfterKey(key: string, from: number, cells: readonly HTMLElement[]): number | 'field' | null {
  const columns = columnCount(cells);
  const last = cells.length - 1;
  switch (key) {
    case 'ArrowRight':
      return Math.min(from + 1, last);
    case 'ArrowLeft':
      return from === 0 ? 'field' : from - 1;
    case 'ArrowDown':
      return Math.min(from + columns, last);
    case 'ArrowUp':
      return from - columns < 0 ? 'field' : from - columns;
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}
