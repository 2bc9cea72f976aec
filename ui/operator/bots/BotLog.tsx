import { activityText, capitalised } from '../../core/bot-status.ts';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import type { BotEvent } from './board-types.ts';

export const LOG_PAGE = 100;

function eventLine(event: BotEvent): { text: string; className: string } {
  if (event.kind === 'agent') return { text: event.detail, className: 'mono text-12' };
  const { text, tone } = activityText(event);
  return { text: capitalised(text), className: tone === 'err' ? 'tone-text-err' : tone === 'ok' ? '' : 'tone-text-idle' };
}

/** The bot's log, newest first; "Older" closes it while the last page came full. */
export function BotLog({
  events,
  more,
  loadingOlder,
  onOlder,
}: {
  /** undefined until the first page came. */
  events: readonly BotEvent[] | undefined;
  more: boolean;
  loadingOlder: boolean;
  onOlder: () => void;
}) {
  return (
    <div className="board-panel-part">
      <h3 className="board-panel-heading">Log</h3>
      {events === undefined ? (
        <p className="muted board-panel-text">Loading…</p>
      ) : events.length === 0 ? (
        <p className="muted board-panel-text">Nothing logged yet.</p>
      ) : (
        <div className="board-log">
          <ol className="board-log-list">
            {events.map((event) => {
              const line = eventLine(event);
              return (
                <li key={event.id} className="board-log-line">
                  <ShortTimeStamp className="board-log-time" at={event.at} />
                  <span className={line.className}>{line.text}</span>
                </li>
              );
            })}
          </ol>
          {more && (
            <button type="button" className="button button-secondary button-full" disabled={loadingOlder} onClick={onOlder}>
              Older
            </button>
          )}
        </div>
      )}
    </div>
  );
}
