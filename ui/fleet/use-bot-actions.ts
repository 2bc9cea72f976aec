import { useMemo } from 'react';
import { servicePath } from '../core/service-path.ts';
import { useServiceAction } from '../core/use-service-action.ts';
import type { BotAction } from '../shared/BotControls.tsx';

export interface BotActions {
  /** The text of the last failed change; cleared when the next one starts. */
  readonly actionError: string | null;
  setAutoJoin: (botId: string, on: boolean) => Promise<unknown>;
  /** Puts the bot on a server, or (null) takes it off its server. */
  moveBot: (botId: string, serverId: string | null) => Promise<unknown>;
  /** Cancels a pending start by taking the bot off its server. */
  cancelStart: (botId: string) => Promise<unknown>;
  control: (botId: string, action: BotAction) => Promise<unknown>;
}

/**
 * The bots page's changes. Each clears the last error, sends its request and, when it succeeds, reloads the overview
 * and waits for it; a failure becomes the page's action error and is passed on to the control that started it.
 */
export function useBotActions(refresh: () => Promise<void>): BotActions {
  const { error, run } = useServiceAction(refresh);
  return useMemo(
    () => ({
      actionError: error,
      setAutoJoin: (botId, on) => run(`auto:${botId}`, 'PATCH', servicePath`/account/bots/${botId}`, { autoJoin: on }),
      moveBot: (botId, serverId) => run(`move:${botId}`, 'PATCH', servicePath`/account/bots/${botId}`, { serverId }),
      cancelStart: (botId) => run(`cancel:${botId}`, 'PATCH', servicePath`/account/bots/${botId}`, { serverId: null }),
      control: (botId, action) => run(`${action}:${botId}`, 'POST', servicePath`/account/bots/${botId}/control`, { action }),
    }),
    [error, run],
  );
}
