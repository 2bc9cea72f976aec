import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { request, type HttpMethod } from '../core/request.ts';
import { useSession } from '../core/session-context.ts';
import type { BotAction } from '../shared/BotControls.tsx';

export interface BotActions {
  /** The text of the last failed change; cleared when the next one starts. */
  readonly actionError: string | null;
  setAutoJoin(botId: string, on: boolean): Promise<void>;
  /** Puts the bot on a server, or (null) takes it off its server. */
  moveBot(botId: string, serverId: string | null): Promise<void>;
  /** Cancels a pending start by taking the bot off its server. */
  cancelStart(botId: string): Promise<void>;
  control(botId: string, action: BotAction): Promise<void>;
}

function botPath(botId: string): string {
  return `/account/bots/${encodeURIComponent(botId)}`;
}

/**
 * The bots page's changes. Each clears the last error, sends its request and, when it succeeds, reloads the overview
 * and waits for it; a failure becomes the page's action error and is passed on to the control that started it.
 */
export function useBotActions(refresh: () => Promise<void>): BotActions {
  const { session } = useSession();
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const [actionError, setActionError] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const perform = useCallback(
    async (method: HttpMethod, path: string, body: unknown): Promise<void> => {
      setActionError(null);
      const current = sessionRef.current;
      try {
        if (!current) throw new Error('You are signed out.');
        await request(current, method, path, body);
      } catch (failure) {
        // A page left meanwhile shows nothing.
        if (mounted.current) setActionError(failure instanceof Error ? failure.message : String(failure));
        throw failure;
      }
      await refresh();
    },
    [refresh],
  );

  return useMemo(
    () => ({
      actionError,
      setAutoJoin: (botId, on) => perform('PATCH', botPath(botId), { autoJoin: on }),
      moveBot: (botId, serverId) => perform('PATCH', botPath(botId), { serverId }),
      cancelStart: (botId) => perform('PATCH', botPath(botId), { serverId: null }),
      control: (botId, action) => perform('POST', `${botPath(botId)}/control`, { action }),
    }),
    [actionError, perform],
  );
}
