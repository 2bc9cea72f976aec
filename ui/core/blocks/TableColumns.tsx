/** One column of a plain table: its head text and how wide it is. */
export interface TableColumn {
  /** The head text, shown as given. */
  readonly label: string;
  /** Width of the column's `<col>`: pixels as a number, or a CSS length such as '16%'. */
  readonly width?: number | string;
  /** Class of the column's `<col>`, for a width the screen's style sheet sets. */
  readonly colClass?: string;
  /** Class of the head cell: right alignment of a number column, or a width set on the head cell. */
  readonly className?: string;
  /** The label is for screen readers only (a column of buttons). */
  readonly hiddenLabel?: boolean;
}

/**
 * A table's `<colgroup>` and `<thead>` from its columns; goes first inside the `<table>`. The column group is drawn
 * only when some column has a width or a col class: without one the table sizes its columns from the head cells.
 * Screens declare their columns once, outside the component, so nothing is built per render.
 */
export function TableColumns({ columns }: { columns: readonly TableColumn[] }) {
  const sized = columns.some((column) => column.width !== undefined || column.colClass !== undefined);
  return (
    <>
      {sized && (
        <colgroup>
          {columns.map((column, index) => (
            <col key={index} className={column.colClass} style={column.width === undefined ? undefined : { width: column.width }} />
          ))}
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
