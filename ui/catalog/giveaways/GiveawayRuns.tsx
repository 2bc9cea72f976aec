import { groupedNumber } from '../../core/number-format.ts';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import type { FeedServer } from '../../shared/event-kit/events-feed.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { EventRunsTable, type RunColumn } from '../event-screen/EventRunsTable.tsx';

function Winner({ run, servers }: { run: EventRun; servers: readonly FeedServer[] }) {
  if (run.status === 'open') return <>Open, closes {relativeTime(run.endsAt)}</>;
  if (run.winner) {
    const server = servers.find((each) => each.id === run.winner?.serverId)?.name ?? 'another server';
    return (
      <>
        {run.winner.name} on {server}
        {run.loot !== undefined && run.loot !== '' && (
          <>
            : <span className="muted">{run.loot}</span>
          </>
        )}
      </>
    );
  }
  return <span className={run.status === 'failed' ? 'tone-text-err' : undefined}>{run.detail}</span>;
}

const entries: RunColumn = { head: 'Entries', width: 88, cell: (run) => groupedNumber(run.entries ?? 0) };

/** A giveaway's recent runs: when, how it went, how many entered and who won what. */
export function GiveawayRuns({ runs, servers }: { runs: readonly EventRun[]; servers: readonly FeedServer[] }) {
  return <EventRunsTable runs={runs} column={entries} outcome={{ head: 'Winner', cell: (run) => <Winner run={run} servers={servers} /> }} />;
}
