import { useMemo, useSyncExternalStore } from 'react';

// Screens live in the address fragment ("#/bots", "#/logs?types=bot"), so the host only ever serves the start
// document.

const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) {
    window.addEventListener('hashchange', notify);
    window.addEventListener('popstate', notify);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      window.removeEventListener('hashchange', notify);
      window.removeEventListener('popstate', notify);
    }
  };
}

/** The current address: the fragment without its "#", "/" when there is none. */
export function currentAddress(): string {
  const fragment = window.location.hash.slice(1);
  return fragment.startsWith('/') ? fragment : `/${fragment}`;
}

/** The address without its query. */
export function addressPath(address: string): string {
  const query = address.indexOf('?');
  return query < 0 ? address : address.slice(0, query);
}

/** The query keys of an address ("/logs?types=bot" gives types=bot). */
export function addressQuery(address: string): URLSearchParams {
  const query = address.indexOf('?');
  return new URLSearchParams(query < 0 ? '' : address.slice(query + 1));
}

export function navigate(address: string, options: { replace?: boolean } = {}): void {
  if (address === currentAddress()) return;
  const url = `${window.location.pathname}${window.location.search}#${address}`;
  // The history calls do not raise "hashchange", so listeners are told directly.
  if (options.replace) window.history.replaceState(window.history.state, '', url);
  else window.history.pushState(null, '', url);
  notify();
}

export function useAddress(): string {
  return useSyncExternalStore(subscribe, currentAddress);
}

/** The query keys of the current address, for screens whose filters travel in it. */
export function useAddressQuery(): URLSearchParams {
  const address = useAddress();
  return useMemo(() => addressQuery(address), [address]);
}
