import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { runBadge, type EventRun } from './event-run.ts';

/** A run's status as a badge: Running, Open, Done or Failed. */
export function RunBadge({ run }: { run: Pick<EventRun, 'status'> }) {
  return <StatusBadge {...runBadge(run.status)} />;
}
