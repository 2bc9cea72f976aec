import { useEffect, useRef } from 'react';
import { addressPath, addressQuery, navigate, useAddress } from './hash-router.ts';

// A screen with a record editor or a detail panel opens the record the address names ("#/kits?open=k-12"), so the
// palette and a clicked notification can go straight to it without knowing the screen.

export const openKey = 'open';

/** The address that opens record `id` on the screen at `path`. */
export function recordAddress(path: string, id: string): string {
  return `${path}?${new URLSearchParams({ [openKey]: id }).toString()}`;
}

/**
 * Opens the record the address asks for, once: `find` is undefined while the screen's records load, then gives the
 * record (or undefined when there is none by that id). The request leaves the address either way, so going back or
 * reloading does not open it again.
 */
export function useOpenRequest<R>(find: ((id: string) => R | undefined) | undefined, open: (record: R) => void): void {
  const address = useAddress();
  const requested = addressQuery(address).get(openKey);
  const latest = useRef({ find, open });
  useEffect(() => {
    latest.current = { find, open };
  });
  // The address already handled: effects that run twice for one address open the record once.
  const handled = useRef<string | null>(null);
  const loaded = find !== undefined;

  useEffect(() => {
    if (requested === null) {
      // Asked again later for the same record, the screen opens it again.
      handled.current = null;
      return;
    }
    if (!loaded || handled.current === address) return;
    handled.current = address;
    const record = latest.current.find?.(requested);
    if (record !== undefined) latest.current.open(record);
    const rest = addressQuery(address);
    rest.delete(openKey);
    const query = rest.toString();
    navigate(`${addressPath(address)}${query ? `?${query}` : ''}`, { replace: true });
  }, [address, requested, loaded]);
}
