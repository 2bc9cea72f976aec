import { RawLine } from '../../core/blocks/RawLine.tsx';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { RunBadge } from '../../shared/event-kit/RunBadge.tsx';
import { fullTimeStamp } from '../../shared/short-time-stamp.ts';
import { huntTexts, spotText } from './hunt-form.ts';

/** A hunt's recent runs: when, how it went, where the loot went and what it was. */
export function HuntRuns({ runs }: { runs: readonly EventRun[] }) {
  if (runs.length === 0) return <p className="events-muted">{huntTexts.notRun}</p>;
  return (
    <table className="table events-runs">
      <thead>
        <tr>
          <th scope="col">When</th>
          <th scope="col">Result</th>
          <th scope="col">Where</th>
          <th scope="col">Details</th>
        </tr>
      </thead>
      <tbody>
        {runs.map((run) => {
          const spot = spotText(run);
          const failed = run.status === 'failed';
          const tooltip = [run.loot, run.detail].filter((line) => line !== undefined && line !== '').join('\n');
          return (
            <tr key={run.id}>
              <td title={fullTimeStamp(run.createdAt)}>{relativeTime(run.createdAt)}</td>
              <td>
                <RunBadge run={run} />
              </td>
              <td className="mono">
                {spot ?? '—'}
                {spot !== null && run.hintLat !== undefined && (
                  <span className="events-run-hint">
                    posted as {run.hintLat}, {run.hintLon}
                  </span>
                )}
              </td>
              <td title={tooltip || undefined}>
                <span className={failed ? 'tone-text-err' : undefined}>{failed ? run.detail : (run.loot ?? run.detail)}</span>
                <RawLine raw={run.rawDetail} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
