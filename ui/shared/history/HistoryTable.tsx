import type { ReactNode } from 'react';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import './history-tables.css';

/** A history table's two column lists: the account's own view, and the operator's with an account column. */
export interface HistoryColumns {
  readonly plain: readonly TableColumn[];
  readonly withAccount: readonly TableColumn[];
}

const when: TableColumn = { label: 'When', width: 120, minWidth: 104 };
const account: TableColumn = { label: 'Account', width: '16%' };

/** The time first, then (in the operator's view) the account, then the table's own columns. */
export function historyColumns(own: readonly TableColumn[]): HistoryColumns {
  return { plain: [when, ...own], withAccount: [when, account, ...own] };
}

/** The frame of the sign-in and change tables: their head, and placeholder rows while there is no list yet. */
export function HistoryTable<Row>({
  records,
  columns,
  showAccount,
  children,
}: {
  records: readonly Row[] | null | undefined;
  columns: HistoryColumns;
  showAccount: boolean;
  children: (records: readonly Row[]) => ReactNode;
}) {
  const shown = showAccount ? columns.withAccount : columns.plain;
  return (
    <table className="table table-fixed history-table" aria-busy={records == null || undefined}>
      <TableColumns columns={shown} />
      <tbody>{records == null ? <SkeletonRows columns={shown.length} rows={4} /> : children(records)}</tbody>
    </table>
  );
}
