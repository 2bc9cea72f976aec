import { useMemo, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { withQuery } from '../../core/service-path.ts';
import { TrendChart } from '../../shared/charts/TrendChart.tsx';
import { singleLine, type TrendAnswer } from '../../shared/charts/trend-data.ts';
import { spanFormat, spanText, TREND_SPANS, useTrend, type TrendSpan } from '../../shared/charts/use-trend.ts';
import { SegmentedChoice } from '../../shared/wallet/SegmentedChoice.tsx';
import { ServerOptions } from '../list-filters/ServerSelect.tsx';

export const PLAYERS_CHART_HEIGHT = 200;

/** The service's answer names its server and span, so a title never pairs a newly picked server with the last one's line. */
interface PlayersTrend extends TrendAnswer {
  readonly serverId: string;
  readonly range: TrendSpan;
}

/**
 * Players online on one server over the last 24 hours or 7 days. It shows the server the list is narrowed to, else
 * the first server that has a bot, until another is picked here.
 */
export function PlayersOnline({ listServerId }: { listServerId: string }) {
  const { servers, bots } = useLiveOverview();
  const [picked, setPicked] = useState<string | null>(null);
  const [span, setSpan] = useState<TrendSpan>('24h');
  // Worked out once per overview load, not per drawing: a large fleet has thousands of servers and bots.
  const firstWithBot = useMemo(() => {
    const withBots = new Set((bots ?? []).map((bot) => bot.serverId));
    return servers?.find((server) => withBots.has(server.id))?.id ?? null;
  }, [servers, bots]);
  const serverId = picked ?? (listServerId || firstWithBot || servers?.[0]?.id || null);
  const loaded = useTrend<PlayersTrend>(serverId === null ? null : withQuery('/account/trends/players', { serverId, range: span }));
  const data = useMemo(() => (loaded.data ? singleLine(loaded.data, 'Players online', '--accent') : null), [loaded.data]);
  const shown = loaded.data;
  const shownServer = servers?.find((entry) => entry.id === shown?.serverId);
  const format = useMemo(() => spanFormat(shown?.range ?? span), [shown?.range, span]);

  return (
    <section className="panel players-trend" aria-labelledby="players-trend-title">
      <div className="players-trend-head">
        <h2 id="players-trend-title" className="players-trend-title">
          Players online
        </h2>
        <select className="select players-select" aria-label="Server in the chart" value={serverId ?? ''} onChange={(event) => setPicked(event.target.value)}>
          <ServerOptions servers={servers} />
        </select>
        <SegmentedChoice label="Chart span" choices={TREND_SPANS} value={span} onChange={setSpan} />
      </div>
      <div className="players-trend-body">
        {loaded.error !== null && <ErrorBanner message={`Couldn't load players online: ${loaded.error}`} retry={loaded.retry} />}
        {data !== null && shown && shownServer ? (
          <TrendChart title={`Players online on ${shownServer.name}, ${spanText(shown.range)}`} data={data} format={format} height={PLAYERS_CHART_HEIGHT} />
        ) : (
          loaded.error === null && <div className="players-trend-wait" style={{ height: PLAYERS_CHART_HEIGHT }} aria-hidden="true" />
        )}
      </div>
    </section>
  );
}
