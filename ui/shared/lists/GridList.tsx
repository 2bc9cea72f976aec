import type { ReactNode, Ref } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { GridRowBlock, rowBlocks, type RowKind } from './GridRowBlock.tsx';
import type { GridRowHandlers } from './grid-row.ts';
import './grid-list.css';

export interface GridColumn {
  label: string;
  /** Right-aligned. */
  numeric?: boolean;
  /** The column's width in the loading skeleton; the rows take theirs from the list's column template. */
  skeletonWidth?: string;
}

export interface EmptyText {
  title: string;
  text: string;
}

export interface GridListProps<Row> extends GridRowHandlers {
  /** Every row, or null while the list loads. */
  rows: readonly Row[] | null;
  /** The rows that pass the filters, in display order. */
  visible: readonly Row[];
  kind: RowKind<Row>;
  /** The table's accessible name. */
  label: string;
  columns: readonly GridColumn[];
  /** Added to the table; it sets --grid-list-columns, the column template of head and rows. */
  className: string;
  filterBar: ReactNode;
  /** Shown instead of the list when there are no rows at all. */
  empty: EmptyText;
  /** Shown instead of the table when rows exist but none passes the filters, with "Clear filters". */
  noMatch: EmptyText;
  onClearFilters: () => void;
  selectedId: string | null;
  /** The ticking clock, for the rows that count down. */
  clock?: number | null;
  tableRef?: Ref<HTMLDivElement>;
}

/**
 * The list panel: filter bar, then the table or what stands in for it. The table is a grid of rows rather than a
 * table element, so that each row is laid out and painted on its own and rows out of view cost nothing.
 */
export function GridList<Row>(props: GridListProps<Row>) {
  const { rows, visible, kind, columns, selectedId, clock = null, tableRef } = props;
  if (rows !== null && rows.length === 0) {
    return (
      <div className="panel">
        <EmptyState title={props.empty.title} text={props.empty.text} />
      </div>
    );
  }
  const sized = columns.some((column) => column.skeletonWidth !== undefined);
  return (
    <div className="panel">
      {props.filterBar}
      {rows !== null && visible.length === 0 ? (
        <EmptyState
          title={props.noMatch.title}
          text={props.noMatch.text}
          action={
            <button type="button" className="button button-secondary" onClick={props.onClearFilters}>
              Clear filters
            </button>
          }
        />
      ) : (
        <div ref={tableRef} role="table" aria-label={props.label} aria-busy={rows === null || undefined} className={`grid-list ${props.className}`}>
          <div role="rowgroup">
            <div role="row" className="grid-list-head">
              {columns.map((column) => (
                <div key={column.label} role="columnheader" className={column.numeric ? 'grid-list-number' : undefined}>
                  {column.label}
                </div>
              ))}
            </div>
          </div>
          {rows === null ? (
            <table className="table table-fixed" aria-hidden="true">
              {sized && (
                <colgroup>
                  {columns.map((column) => (
                    <col key={column.label} style={column.skeletonWidth === undefined ? undefined : { width: column.skeletonWidth }} />
                  ))}
                </colgroup>
              )}
              <tbody>
                <SkeletonRows columns={columns.length} />
              </tbody>
            </table>
          ) : (
            <div role="rowgroup">
              {rowBlocks(kind, visible, selectedId, clock).map((block) => (
                <GridRowBlock
                  key={block.key}
                  kind={kind}
                  rows={block.rows}
                  selectedId={block.selectedId}
                  clock={block.clock}
                  initiallyNear={block.key < 2}
                  onToggle={props.onToggle}
                  onSelect={props.onSelect}
                />
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
