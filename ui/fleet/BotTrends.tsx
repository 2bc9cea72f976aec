import { useMemo } from 'react';
import { Section } from '../core/blocks/Section.tsx';
import { withQuery } from '../core/service-path.ts';
import { useAccess } from '../core/use-access.ts';
import { TrendChart } from '../shared/charts/TrendChart.tsx';
import { singleLine, type TrendAnswer } from '../shared/charts/trend-data.ts';
import { UptimeStrip } from '../shared/charts/UptimeStrip.tsx';
import { spanFormat, useTrend } from '../shared/charts/use-trend.ts';
import type { BotRow } from './bot-rows.ts';

const dayFormat = spanFormat('24h');

function LoadFailure({ what, error }: { what: string; error: string | null }) {
  return error === null ? null : (
    <p role="alert" className="bot-trend-error tone-text-err">
      Couldn't load {what}: {error}
    </p>
  );
}

/** Players online on the bot's server over the last day (for those who see its players). */
function ServerPlayers({ serverId, serverName }: { serverId: string; serverName: string }) {
  const loaded = useTrend<TrendAnswer>(withQuery('/account/trends/players', { serverId, range: '24h' }));
  const data = useMemo(() => (loaded.data ? singleLine(loaded.data, 'Players online', '--accent') : null), [loaded.data]);
  return (
    <Section title="Players online" note="last 24 hours">
      <LoadFailure what="players online" error={loaded.error} />
      {data && <TrendChart title={`Players online on ${serverName}, last 24 hours`} data={data} format={dayFormat} height={120} />}
    </Section>
  );
}

/** The bot's uptime hour by hour over the last week. */
function BotUptime({ botId }: { botId: string }) {
  const loaded = useTrend<TrendAnswer>(withQuery('/account/trends/uptime', { botId, range: '7d' }));
  return (
    <Section title="Uptime" note="last 7 days, hour by hour">
      <LoadFailure what="uptime" error={loaded.error} />
      {loaded.data ? <UptimeStrip answer={loaded.data} span="last 7 days" startLabel="7 days ago" /> : <div className="bot-trend-wait" aria-hidden="true" />}
    </Section>
  );
}

/** How the bot and its server have been doing: players online on its server, and its uptime strip. */
export function BotTrends({ row }: { row: BotRow }) {
  const access = useAccess();
  const { bot, server } = row;
  const seesPlayers = server !== undefined && access.can('viewRequests') && access.coversServer(server.id);
  return (
    <>
      {seesPlayers && <ServerPlayers serverId={server.id} serverName={server.name} />}
      <BotUptime botId={bot.id} />
    </>
  );
}
