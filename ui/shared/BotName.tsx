import { shortBotId } from '../core/bot-status.ts';

/** "Bot " and the short id in the monospace face: the way customers see a bot everywhere. */
export function BotName({ id }: { id: string }) {
  return (
    <span className="bot-name">
      Bot <span className="mono">{shortBotId(id)}</span>
    </span>
  );
}
