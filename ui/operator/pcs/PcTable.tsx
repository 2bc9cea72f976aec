import { Check, Pencil, X } from 'lucide-react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { PcQuestionStrip } from './PcQuestionStrip.tsx';
import type { PcActions, PcQuestion, PcRename } from './PcsScreen.tsx';
import { launchQueueText, loadText, PC_NAME_MAX, pcTexts, type PcRecord } from './pc-rules.ts';

interface PcTableProps {
  /** undefined while the list loads. */
  pcs: readonly PcRecord[] | undefined;
  /** When the list arrived (local clock). */
  at: number;
  question: PcQuestion | null;
  rename: PcRename | null;
  actions: PcActions;
  onAsk: (question: PcQuestion | null) => void;
  onRename: (rename: PcRename | null) => void;
}

function Muted({ children }: { children: string }) {
  return <span className="muted">{children}</span>;
}

function ConnectionBadge({ pc }: { pc: PcRecord }) {
  if (pc.status === 'disabled') return <StatusBadge label={pcTexts.off} tone="idle" />;
  return pc.connected ? <StatusBadge label={pcTexts.connected} tone="ok" /> : <StatusBadge label={pcTexts.notConnected} tone="err" />;
}

function RenameForm({ pc, rename, actions, onRename }: { pc: PcRecord; rename: PcRename } & Pick<PcTableProps, 'actions' | 'onRename'>) {
  const trimmed = rename.name.trim();
  return (
    <form
      className="pcs-name-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (trimmed !== '') void actions.rename(pc.id, trimmed);
      }}
    >
      <input
        className="text-field"
        aria-label={`Name of ${pc.name}`}
        value={rename.name}
        maxLength={PC_NAME_MAX}
        // The form opens on a press of the pencil: typing goes straight into it.
        autoFocus
        onChange={(event) => onRename({ id: pc.id, name: event.target.value })}
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return;
          event.preventDefault();
          onRename(null);
        }}
      />
      <button type="submit" className="button button-quiet button-icon button-small" aria-label={pcTexts.saveName} title={pcTexts.saveName} disabled={trimmed === '' || actions.busy(pc.id)}>
        <Check size={14} aria-hidden="true" />
      </button>
      <button type="button" className="button button-quiet button-icon button-small" aria-label={pcTexts.cancel} title={pcTexts.cancel} onClick={() => onRename(null)}>
        <X size={14} aria-hidden="true" />
      </button>
    </form>
  );
}

function PcActionsCell({ pc, question, actions, onAsk }: { pc: PcRecord } & Pick<PcTableProps, 'question' | 'actions' | 'onAsk'>) {
  const busy = actions.busy(pc.id);
  if (pc.status === 'disabled') {
    return (
      <button type="button" className="button button-secondary button-small" disabled={busy} onClick={() => void actions.approve(pc.id)}>
        {pcTexts.turnOn}
      </button>
    );
  }
  if (question?.id === pc.id && question.kind === 'off') {
    return <PcQuestionStrip label={pcTexts.turnOff} busy={busy} onKeep={() => onAsk(null)} onConfirm={() => void actions.turnOff(pc.id)} />;
  }
  return (
    <button type="button" className="button button-secondary button-small" data-pc-ask={`off:${pc.id}`} onClick={() => onAsk({ id: pc.id, kind: 'off' })}>
      {pcTexts.turnOffAsk}
    </button>
  );
}

function PcRow({ pc, at, question, rename, actions, onAsk, onRename }: { pc: PcRecord } & Omit<PcTableProps, 'pcs'>) {
  const queue = launchQueueText(pc.queue);
  const load = loadText(pc.metrics, at);
  return (
    <tr>
      <td>
        {rename?.id === pc.id ? (
          <RenameForm pc={pc} rename={rename} actions={actions} onRename={onRename} />
        ) : (
          <div className="pcs-name">
            <span className="medium cell-ellipsis" title={pc.name}>
              {pc.name}
            </span>
            <button
              type="button"
              className="button button-quiet button-icon button-small"
              aria-label={`Rename ${pc.name}`}
              title={`Rename ${pc.name}`}
              onClick={() => onRename({ id: pc.id, name: pc.name })}
            >
              <Pencil size={12} aria-hidden="true" />
            </button>
          </div>
        )}
      </td>
      <td>
        <ConnectionBadge pc={pc} />
      </td>
      <td className="pcs-number">{pc.bots}</td>
      <td>{queue ?? <Muted>{pcTexts.nothing}</Muted>}</td>
      <td>{load ?? <Muted>—</Muted>}</td>
      <td>{pc.lastSeen === null ? <Muted>{pcTexts.never}</Muted> : <ShortTimeStamp at={pc.lastSeen} />}</td>
      <td>
        <div className="pcs-actions">
          <PcActionsCell pc={pc} question={question} actions={actions} onAsk={onAsk} />
        </div>
      </td>
    </tr>
  );
}

// Connection is wide enough for the "Not connected" badge with the cells' spacing.
const columns: readonly TableColumn[] = [
  { label: 'PC', minWidth: 150 },
  { label: 'Connection', width: 136 },
  { label: 'Bots', width: 70, minWidth: 56, className: 'pcs-number' },
  { label: 'Launching', width: 160, minWidth: 96 },
  { label: 'Load', width: 150, minWidth: 84 },
  { label: 'Last seen', width: 150, minWidth: 96 },
  { label: 'Actions', width: 150, minWidth: 110, hiddenLabel: true },
];

/** The approved and turned-off PCs in the order answered, with the note on what turning off does. */
export function PcTable({ pcs, ...rowProps }: PcTableProps) {
  return (
    <div className="panel">
      <table className="table table-fixed pcs-table" aria-busy={pcs === undefined || undefined}>
        <TableColumns columns={columns} />
        <tbody>{pcs === undefined ? <SkeletonRows columns={columns.length} rows={3} /> : pcs.map((pc) => <PcRow key={pc.id} pc={pc} {...rowProps} />)}</tbody>
      </table>
      {pcs !== undefined && pcs.length === 0 && <EmptyState title={pcTexts.emptyTitle} text={pcTexts.emptyText} />}
      <p className="pcs-note text-12 muted">{pcTexts.note}</p>
    </div>
  );
}
