import type { EventRun } from '../../shared/event-kit/event-run.ts';
import { EventRunsTable, type RunColumn } from '../event-screen/EventRunsTable.tsx';
import { spotText } from './hunt-form.ts';

const where: RunColumn = {
  head: 'Where',
  className: 'mono',
  width: 150,
  minWidth: 104,
  cell: (run) => {
    const spot = spotText(run);
    return (
      <>
        {spot ?? '—'}
        {spot !== null && run.hintLat !== undefined && (
          <span className="events-run-hint">
            posted as {run.hintLat}, {run.hintLon}
          </span>
        )}
      </>
    );
  },
};

const details: RunColumn = {
  head: 'Details',
  cell: (run) => {
    const failed = run.status === 'failed';
    return <span className={failed ? 'tone-text-err' : undefined}>{failed ? run.detail : (run.loot ?? run.detail)}</span>;
  },
};

/** A hunt's recent runs: when, how it went, where the loot went and what it was. */
export function HuntRuns({ runs }: { runs: readonly EventRun[] }) {
  return <EventRunsTable runs={runs} column={where} outcome={details} />;
}
