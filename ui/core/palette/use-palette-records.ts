import { useEffect, useMemo, useState } from 'react';
import type { Access } from '../access.ts';
import { useServiceData } from '../use-service-data.ts';
import { recordPaths, type NamedRecord, type PaletteRecords, type PlayerSummary } from './palette-entries.ts';

/** Waits this long after the last key before asking the service for players, as the Players screen does. */
export const PLAYER_QUERY_DELAY_MS = 300;

interface EventsAnswer {
  hunts?: NamedRecord[];
  giveaways?: NamedRecord[];
  pools?: NamedRecord[];
}

/**
 * The records the palette finds beyond the live feed, loaded while it is open and with the user's scope (the
 * service answers each with what the session may see). Players are searched by the service, since an account may
 * have far more than one page of them; the rest come whole.
 */
export function usePaletteRecords(access: Access, query: string): { records: PaletteRecords; loading: boolean } {
  const [playerQuery, setPlayerQuery] = useState(query.trim());
  useEffect(() => {
    const wanted = query.trim();
    if (wanted === playerQuery) return;
    const timer = setTimeout(() => setPlayerQuery(wanted), PLAYER_QUERY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query, playerQuery]);

  const operator = access.operator;
  const paths = recordPaths(access, playerQuery);
  const kits = useServiceData<NamedRecord[]>(operator ? null : paths.kits);
  const events = useServiceData<EventsAnswer>(operator ? null : paths.events);
  const boosts = useServiceData<{ id: string | null; name: string }[]>(operator ? null : paths.boosts);
  const players = useServiceData<{ players?: PlayerSummary[] }>(operator ? null : paths.players, { keepWhileLoading: true });

  const records = useMemo<PaletteRecords>(
    () => ({
      ...(Array.isArray(kits.data) ? { kits: kits.data } : {}),
      ...(events.data ? { hunts: events.data.hunts ?? [], giveaways: events.data.giveaways ?? [], pools: events.data.pools ?? [] } : {}),
      ...(Array.isArray(boosts.data) ? { boosts: boosts.data } : {}),
      ...(players.data?.players ? { players: players.data.players } : {}),
    }),
    [kits.data, events.data, boosts.data, players.data],
  );
  return { records, loading: kits.loading || events.loading || boosts.loading || players.loading };
}
