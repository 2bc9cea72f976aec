import { changeBotSettings } from '../fleet/bot-commands.ts';
import type { Deps } from '../deps.ts';
import type { Account, Bot } from '../store.ts';
import { instanceSection } from '../views/fleet.ts';

/**
 * Gives a bot to a customer or (null) takes it back into the pool. It leaves its old customer's server and game
 * first, with auto-join off, so it never plays on a server the new owner does not have. The old and the new
 * customer both get a live-feed message about it: their bots pages load their bot list again and the bot goes or
 * comes without a reload.
 */
export function giveBot(deps: Deps, bot: Bot, account: Account | null, by: string): void {
  const { store, clock, hub } = deps;
  const before = bot.accountId;
  const after = account?.id ?? null;
  if (before === after) return;
  store.transaction(() => {
    if (before !== null) changeBotSettings(deps, bot, { server: null, autoJoin: false }, by);
    bot.accountId = after;
    bot.startRequested = false;
    bot.startsAt = null;
    store.saveBot(bot);
    const detail = account ? `was given to ${account.name}` : 'was taken back into the pool';
    store.addActivity(after, { botId: bot.id, at: clock.now(), kind: 'assigned', detail, by });
    store.afterCommit(() => {
      if (before !== null) hub.publish(before, { t: 'delta', instances: { [bot.id]: { serverId: null } } });
      if (after !== null) {
        hub.publish(after, {
          t: 'delta',
          instances: { [bot.id]: { online: bot.online, serverId: bot.serverId, sections: { instance: instanceSection(bot, false) } } },
        });
      }
    });
  });
}
