import { useMemo } from 'react';
import type { TrendAnswer } from './trend-data.ts';
import { percentText, uptimeCells, uptimeSummary } from './uptime-strip.ts';
import { dateTimeFormat } from '../../core/date-time-format.ts';
import './uptime-strip.css';

/** One bot's uptime hour by hour as a strip of thin cells: ran all hour, down in part, down, or not meant to run. */
export function UptimeStrip({ answer, span, startLabel }: { answer: TrendAnswer; span: string; startLabel: string }) {
  const cells = useMemo(() => uptimeCells(answer), [answer]);
  const hourFormat = dateTimeFormat({ weekday: 'short', hour: '2-digit', minute: '2-digit' });
  return (
    <figure className="uptime-strip">
      <div className="uptime-cells" role="img" aria-label={uptimeSummary(cells, span)}>
        {cells.map((cell) => (
          <span
            key={cell.at}
            className={`uptime-cell uptime-${cell.tone}`}
            title={`${hourFormat.format(cell.at)}: ${cell.percent === null ? 'not meant to run' : `running ${percentText(cell.percent)}`}`}
          />
        ))}
      </div>
      <figcaption className="uptime-caption" aria-hidden="true">
        <span>{startLabel}</span>
        <span>now</span>
      </figcaption>
    </figure>
  );
}
