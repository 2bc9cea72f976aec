import { useMemo, useState } from 'react';
import { FieldBlock } from '../core/blocks/FieldBlock.tsx';
import { InlineConfirm } from '../core/blocks/InlineConfirm.tsx';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import { serverChoices } from './server-choices.ts';

/**
 * The bot's server. Choosing another server sends the move at once; "Not on a server" takes a bot off its server
 * and so asks first. The drop-down shows the choice while it is on its way and goes back when it is refused.
 */
export function ServerPicker({
  bot,
  servers,
  bots,
  collator,
  mayUseServer,
  disabled = false,
  onMove,
}: {
  bot: BotRecord;
  servers: readonly ServerRecord[];
  bots: readonly BotRecord[];
  collator: Intl.Collator;
  /** Whether the user may put bots on this server; the others can't be chosen. */
  mayUseServer?: (serverId: string) => boolean;
  disabled?: boolean;
  onMove: (serverId: string | null) => Promise<unknown>;
}) {
  const [pending, setPending] = useState<string | null>(null);
  // A long server list is sorted and drawn again only when the servers or the bots change, not with every live change.
  const options = useMemo(
    () =>
      serverChoices(bot, servers, bots, collator, mayUseServer).map((choice) => (
        <option key={choice.value} value={choice.value} disabled={choice.disabled}>
          {choice.label}
        </option>
      )),
    [bot, servers, bots, collator, mayUseServer],
  );
  const move = (value: string) => {
    setPending(value);
    const settle = () => setPending(null);
    return onMove(value === '' ? null : value).then(settle, settle);
  };
  const serverName = servers.find((server) => server.id === bot.serverId)?.name ?? 'its server';
  return (
    // Not a label element around the drop-down: the question that replaces it has buttons of its own.
    <FieldBlock label="Server" hint="Each server can have one bot. Your servers come from your Nitrado account.">
      <InlineConfirm
        label="Take it off"
        question={`Take it off ${serverName}?`}
        onConfirm={() => move('')}
        trigger={(ask) => (
          <select
            className="select"
            aria-label="Server"
            value={pending ?? bot.serverId ?? ''}
            disabled={disabled || pending !== null}
            onChange={(event) => {
              const value = event.target.value;
              if (value === '' && bot.serverId !== null) ask();
              else void move(value);
            }}
          >
            {options}
          </select>
        )}
      />
    </FieldBlock>
  );
}
