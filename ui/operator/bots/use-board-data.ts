import { useEffect, useRef } from 'react';
import type { InstanceMap } from '../../core/live-types.ts';
import { request } from '../../core/request.ts';
import { useSession } from '../../core/session-context.ts';
import { useLoad, type Loaded } from '../../core/use-service-data.ts';
import { ACCOUNTS_PATH, type AccountEntry } from '../accounts-list.ts';
import type { AdminBotRecord } from './board-types.ts';

export const INSTANCES_PATH = '/admin/instances';
export const boardPollMs = 15_000;
/** A burst of live changes causes one board load, this long after the last change. */
export const boardSettleMs = 1_200;

export interface BoardData {
  readonly bots: readonly AdminBotRecord[];
  readonly accounts: readonly AccountEntry[];
}

/**
 * Every bot and every customer, loaded together and taken only when both arrived: on entry, every 15 s, and 1.2 s
 * after the last of a burst of live changes (once the live state is ready).
 */
export function useBoardData(instances: InstanceMap, liveReady: boolean): Loaded<BoardData> {
  const { session } = useSession();
  const loaded = useLoad<BoardData>(
    INSTANCES_PATH,
    async (signal) => {
      if (!session) throw new Error('You are signed out.');
      const [bots, accounts] = await Promise.all([
        request<AdminBotRecord[]>(session, 'GET', INSTANCES_PATH, undefined, { signal }),
        request<AccountEntry[]>(session, 'GET', ACCOUNTS_PATH, undefined, { signal }),
      ]);
      return { bots: bots ?? [], accounts: accounts ?? [] };
    },
    { pollMs: boardPollMs },
  );

  const { reload } = loaded;
  const latestReload = useRef(reload);
  const seen = useRef(instances);
  const settle = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    latestReload.current = reload;
  });
  useEffect(() => {
    if (seen.current === instances) return;
    seen.current = instances;
    if (!liveReady) return;
    if (settle.current !== null) clearTimeout(settle.current);
    settle.current = setTimeout(() => {
      settle.current = null;
      void latestReload.current();
    }, boardSettleMs);
  }, [instances, liveReady]);
  useEffect(
    () => () => {
      if (settle.current !== null) clearTimeout(settle.current);
    },
    [],
  );
  return loaded;
}
