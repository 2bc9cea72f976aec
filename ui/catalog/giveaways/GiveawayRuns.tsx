import { RawLine } from '../../core/blocks/RawLine.tsx';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import type { FeedServer } from '../../shared/event-kit/events-feed.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { RunBadge } from '../../shared/event-kit/RunBadge.tsx';
import { fullTimeStamp } from '../../shared/short-time-stamp.ts';
import { giveawayTexts } from './giveaway-form.ts';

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

/** A giveaway's recent runs: when, how it went, how many entered and who won what. */
export function GiveawayRuns({ runs, servers }: { runs: readonly EventRun[]; servers: readonly FeedServer[] }) {
  if (runs.length === 0) return <p className="events-muted">{giveawayTexts.notRun}</p>;
  return (
    <table className="table events-runs">
      <thead>
        <tr>
          <th scope="col">When</th>
          <th scope="col">Result</th>
          <th scope="col">Entries</th>
          <th scope="col">Winner</th>
        </tr>
      </thead>
      <tbody>
        {runs.map((run) => {
          const tooltip = [run.loot, run.detail].filter((line) => line !== undefined && line !== '').join('\n');
          return (
            <tr key={run.id}>
              <td title={fullTimeStamp(run.createdAt)}>{relativeTime(run.createdAt)}</td>
              <td>
                <RunBadge run={run} />
              </td>
              <td>{(run.entries ?? 0).toLocaleString()}</td>
              <td title={tooltip || undefined}>
                <Winner run={run} servers={servers} />
                <RawLine raw={run.rawDetail} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
