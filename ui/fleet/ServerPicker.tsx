import { useMemo, useState } from 'react';
import { FormField } from '../core/blocks/FormField.tsx';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import { serverChoices } from './server-choices.ts';

/**
 * The bot's server. Choosing sends the move at once; the drop-down shows the choice while it is on its way and
 * goes back when it is refused.
 */
export function ServerPicker({
  bot,
  servers,
  bots,
  collator,
  disabled = false,
  onMove,
}: {
  bot: BotRecord;
  servers: readonly ServerRecord[];
  bots: readonly BotRecord[];
  collator: Intl.Collator;
  disabled?: boolean;
  onMove(serverId: string | null): Promise<unknown>;
}) {
  const [pending, setPending] = useState<string | null>(null);
  // A long server list is sorted and drawn again only when the servers or the bots change, not with every live change.
  const options = useMemo(
    () =>
      serverChoices(bot, servers, bots, collator).map((choice) => (
        <option key={choice.value} value={choice.value} disabled={choice.disabled}>
          {choice.label}
        </option>
      )),
    [bot, servers, bots, collator],
  );
  return (
    <FormField label="Server" hint="Each server can have one bot. Your servers come from your Nitrado account.">
      <select
        className="select"
        value={pending ?? bot.serverId ?? ''}
        disabled={disabled || pending !== null}
        onChange={(event) => {
          const value = event.target.value;
          setPending(value);
          const settle = () => setPending(null);
          onMove(value === '' ? null : value).then(settle, settle);
        }}
      >
        {options}
      </select>
    </FormField>
  );
}
