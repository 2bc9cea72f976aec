import { memo, type ReactNode } from 'react';
import type { FleetStats } from '../core/overview-types.ts';
import { percentText } from './bot-rows.ts';
import { Sparkline } from './Sparkline.tsx';

const noTrend: readonly number[] = [];

function Tile({ label, value, error = false, trend }: { label: string; value: ReactNode; error?: boolean; trend?: ReactNode }) {
  return (
    <div className="fleet-tile">
      <div className="fleet-tile-label">{label}</div>
      <div className={error ? 'fleet-tile-value tone-text-err' : 'fleet-tile-value'}>{value}</div>
      {trend}
    </div>
  );
}

/** The fleet at a glance: bots running, players, crashes and uptime, with their trends. */
export const FleetSummary = memo(function FleetSummary({
  running,
  all,
  players,
  stats,
}: {
  running: number;
  all: number;
  players: number | null;
  stats: FleetStats | null;
}) {
  const crashes = stats ? stats.crashes24h : null;
  const crashed = crashes !== null && crashes !== 0;
  return (
    <section className="panel fleet-summary" aria-label="Summary">
      <Tile
        label="Bots running"
        value={
          <>
            {running}
            <span className="fleet-tile-of"> of {all}</span>
          </>
        }
      />
      <Tile label="Players on your servers" value={players ?? '—'} />
      <Tile
        label="Crashes, 24 h"
        value={crashes ?? '—'}
        error={crashed}
        trend={<Sparkline values={stats?.crashesHourly ?? noTrend} colour={crashed ? 'var(--err)' : 'var(--line2)'} />}
      />
      <Tile
        label="Uptime, 7 days"
        value={percentText(stats?.uptime7d) ?? '—'}
        trend={<Sparkline values={stats?.uptimeDaily ?? noTrend} colour="var(--accent-hi)" />}
      />
    </section>
  );
});
