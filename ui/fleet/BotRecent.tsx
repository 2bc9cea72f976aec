import { LogsLink } from '../core/blocks/LogsLink.tsx';
import { Section } from '../core/blocks/Section.tsx';
import type { ActivityEvent } from '../core/overview-types.ts';
import { activityText, capitalised } from '../core/bot-status.ts';
import { ShortTimeStamp } from '../shared/ShortTimeStamp.tsx';

export const recentLimit = 12;

/** The bot's latest events, newest first, with a link to all of them in the logs. Nothing without events. */
export function BotRecent({ botId, activity }: { botId: string; activity: readonly ActivityEvent[] }) {
  const events = activity.filter((event) => event.botId === botId).slice(0, recentLimit);
  if (events.length === 0) return null;
  return (
    <Section title="Recent" action={<LogsLink label="See all" filter={{ types: 'bot', botId }} />}>
      <ul className="bot-recent">
        {events.map((event) => {
          const { text, tone } = activityText(event);
          return (
            <li key={event.id} className="bot-recent-line">
              <ShortTimeStamp className="bot-recent-time" at={event.at} />
              <span className={tone === 'err' ? 'tone-text-err' : 'tone-text-idle'}>{capitalised(text)}</span>
            </li>
          );
        })}
      </ul>
    </Section>
  );
}
