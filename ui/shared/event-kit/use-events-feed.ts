import { useState } from 'react';
import { failureText, isAbortError, request } from '../../core/request.ts';
import { useSession } from '../../core/session-context.ts';
import { useLoad } from '../../core/use-service-data.ts';
import { eventsFeedPath, eventsFeedPollMs, type EventsFeedAnswer } from './events-feed.ts';

export interface EventsFeed<F> {
  /** The latest answer; undefined until the first arrives. A failed fetch keeps the last good one. */
  readonly data: F | undefined;
  /** The last failure's text; a later success leaves it: the screen clears it (retry, save, run, delete). */
  readonly error: string | null;
  setError: (error: string | null) => void;
  /** Fetches the feed again now; a poll on its way is dropped, so an older answer never overwrites this one. */
  reload: () => Promise<void>;
}

/**
 * The feed of the event screens: fetched on entry and every 20 seconds while the screen is open (not while the
 * window is hidden), through the shared load, whose newest fetch wins.
 */
export function useEventsFeed<F extends EventsFeedAnswer<unknown, unknown, unknown> = EventsFeedAnswer>(): EventsFeed<F> {
  const { session } = useSession();
  const [error, setError] = useState<string | null>(null);
  const loaded = useLoad<F>(
    eventsFeedPath,
    async (signal) => {
      try {
        if (!session) throw new Error('You are signed out.');
        return (await request<F>(session, 'GET', eventsFeedPath, undefined, { signal })) as F;
      } catch (failure) {
        // A fetch overtaken by a newer one is no failure.
        if (!signal.aborted && !isAbortError(failure)) setError(failureText(failure));
        throw failure;
      }
    },
    { pollMs: eventsFeedPollMs },
  );
  return { data: loaded.data, error, setError, reload: loaded.reload };
}
