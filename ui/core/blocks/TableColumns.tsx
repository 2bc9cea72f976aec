/** One column of a plain table: its head text and how wide it is. */
export interface TableColumn {
  /** The head text, shown as given. */
  readonly label: string;
  /** Width of the column's `<col>`: pixels as a number, or a CSS length such as '16%'. */
  readonly width?: number | string;
  /**
   * The narrowest the column gets on a narrow table. On a pixel column: it may give up width down to this, so that
   * the free column (the one without a width) keeps its own minimum. On the free column: that minimum.
   */
  readonly minWidth?: number;
  /** Class of the column's `<col>`, for a width the screen's style sheet sets. */
  readonly colClass?: string;
  /** Class of the head cell: right alignment of a number column, or a width set on the head cell. */
  readonly className?: string;
  /** The label is for screen readers only (a column of buttons). */
  readonly hiddenLabel?: boolean;
}

const rounded = (value: number) => Math.round(value * 100) / 100;

/**
 * The CSS width of each column's `<col>`. Pixel and percent widths hold while the table is wide enough for them and
 * for the free column's minimum; on a narrower table the pixel columns that have a minimum give up what is missing,
 * each in proportion to what it can spare, so that all of them reach their minimums together and the free column
 * keeps its own until then. The table's parent is the container the `cqw` lengths measure (index.css makes it one).
 */
export function columnWidths(columns: readonly TableColumn[]): (string | undefined)[] {
  const plain = columns.map((column) => (typeof column.width === 'number' ? `${column.width}px` : column.width));
  const free = columns.filter((column) => column.width === undefined && column.colClass === undefined);
  const freeMin = free.length === 1 ? free[0]?.minWidth : undefined;
  if (freeMin === undefined) return plain;
  // What the shrinking columns share on a table W wide: W × (1 − percent) − floor.
  let floor = freeMin;
  let spare = 0;
  let percent = 0;
  for (const column of columns) {
    if (typeof column.width === 'number') {
      floor += Math.min(column.minWidth ?? column.width, column.width);
      spare += Math.max(column.width - (column.minWidth ?? column.width), 0);
    } else if (typeof column.width === 'string' && column.width.endsWith('%')) {
      percent += Number.parseFloat(column.width) / 100;
    }
  }
  if (spare === 0) return plain;
  return columns.map((column, index) => {
    if (typeof column.width !== 'number' || column.minWidth === undefined || column.minWidth >= column.width) return plain[index];
    const share = (column.width - column.minWidth) / spare;
    const scaled = `calc(${rounded(share * (1 - percent) * 100)}cqw - ${rounded(share * floor - column.minWidth)}px)`;
    return `clamp(${column.minWidth}px, ${scaled}, ${column.width}px)`;
  });
}

/**
 * A table's `<colgroup>` and `<thead>` from its columns; goes first inside the `<table>`. The column group is drawn
 * only when some column has a width or a col class: without one the table sizes its columns from the head cells.
 * Screens declare their columns once, outside the component, so nothing is built per render.
 */
export function TableColumns({ columns }: { columns: readonly TableColumn[] }) {
  const sized = columns.some((column) => column.width !== undefined || column.colClass !== undefined);
  const widths = sized ? columnWidths(columns) : [];
  return (
    <>
      {sized && (
        <colgroup>
          {columns.map((column, index) => {
            const width = widths[index];
            return <col key={index} className={column.colClass} style={width === undefined ? undefined : { width }} />;
          })}
        </colgroup>
      )}
      <thead>
        <tr>
          {columns.map((column, index) => (
            <th key={index} scope="col" className={column.className}>
              {column.hiddenLabel ? <span className="visually-hidden">{column.label}</span> : column.label}
            </th>
          ))}
        </tr>
      </thead>
    </>
  );
}
