import type { Access } from '../core/access.ts';
import type { BotRecord } from '../core/overview-types.ts';

// Who may change a bot: the owner or `bots.manage`, and a user limited to some servers only on a bot on one of them
// (the service refuses the rest, so they are not offered).

export interface BotRights {
  /** The controls, the pending start's Cancel and the server drop-down. */
  readonly manage: boolean;
  /** Why a user who may manage bots can't change this one; null otherwise. */
  readonly note: string | null;
}

export const botRightsTexts = {
  onNoServer: 'Only a user who covers every server can change a bot that is on no server.',
  elsewhere: "This bot is on a server you can't manage.",
} as const;

export function botRights(mayManageBots: boolean, access: Pick<Access, 'everyServer' | 'coversServer'>, bot: BotRecord): BotRights {
  if (!mayManageBots) return { manage: false, note: null };
  if (access.everyServer) return { manage: true, note: null };
  if (bot.serverId === null) return { manage: false, note: botRightsTexts.onNoServer };
  if (!access.coversServer(bot.serverId)) return { manage: false, note: botRightsTexts.elsewhere };
  return { manage: true, note: null };
}
