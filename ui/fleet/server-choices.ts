import type { BotRecord, ServerRecord } from '../core/overview-types.ts';

// The entries of a bot's server drop-down: every server of the account, with why it can't be chosen.

export interface ServerChoice {
  /** The server id; "" for "Not on a server". */
  readonly value: string;
  readonly label: string;
  readonly disabled: boolean;
}

export const notOnAServer = 'Not on a server';
export const notYourServer = 'not one of yours';

function suffixOf(server: ServerRecord, hasOtherBot: boolean, mayUse: boolean): string | null {
  if (!mayUse) return notYourServer;
  if (hasOtherBot) return 'has a bot';
  if (server.nitradoServiceId == null) return 'not on Nitrado';
  if (server.nitradoStatus && server.nitradoStatus !== 'started') return server.nitradoStatus;
  return null;
}

/**
 * "Not on a server" first, then the servers by name. A server that another bot is on, or that is not on Nitrado,
 * can't be chosen, unless it is the bot's own; nor can one outside the servers of a user limited to some.
 */
export function serverChoices(
  bot: BotRecord,
  servers: readonly ServerRecord[],
  bots: readonly BotRecord[],
  collator: Intl.Collator = new Intl.Collator(),
  mayUseServer: (serverId: string) => boolean = () => true,
): ServerChoice[] {
  const taken = new Set<string>();
  for (const other of bots) if (other.id !== bot.id && other.serverId !== null) taken.add(other.serverId);
  const sorted = [...servers].sort((a, b) => collator.compare(a.name, b.name));
  return [
    { value: '', label: notOnAServer, disabled: false },
    ...sorted.map((server) => {
      const hasOtherBot = taken.has(server.id);
      const own = server.id === bot.serverId;
      const mayUse = own || mayUseServer(server.id);
      const suffix = suffixOf(server, hasOtherBot, mayUse);
      return {
        value: server.id,
        label: suffix ? `${server.name} (${suffix})` : server.name,
        disabled: !own && (!mayUse || hasOtherBot || server.nitradoServiceId == null),
      };
    }),
  ];
}
