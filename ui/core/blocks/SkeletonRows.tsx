import './skeleton-rows.css';

/** Width of the bar in row `row` and column `column`, in percent: varied, but the same on every render. */
export function skeletonBarWidth(row: number, column: number): number {
  return 45 + ((7 * row + 13 * column) % 40);
}

/** Placeholder table rows while a list loads; goes inside the table's body. */
export function SkeletonRows({ columns, rows = 5 }: { columns: number; rows?: number }) {
  return (
    <>
      {Array.from({ length: rows }, (_, row) => (
        <tr key={row} className="skeleton-row" aria-hidden="true">
          {Array.from({ length: columns }, (_, column) => (
            <td key={column}>
              <div className="skeleton-bar" style={{ width: `${skeletonBarWidth(row, column)}%` }} />
            </td>
          ))}
        </tr>
      ))}
    </>
  );
}
