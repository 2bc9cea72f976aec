import { useMemo, useSyncExternalStore } from 'react';

// Screens live in the address fragment ("#/bots", "#/logs?types=bot"), so the host only ever serves the start
// document.

const listeners = new Set<() => void>();

/** Asked before the address changes; false keeps the screen (the guard then asks the user itself). */
export type LeaveGuard = (to: string) => boolean;
const leaveGuards = new Set<LeaveGuard>();
// The address the screens last saw, to go back to when a guard refuses a change made outside `navigate`.
let shownAddress: string | null = null;

function mayLeave(to: string): boolean {
  let allowed = true;
  for (const guard of leaveGuards) if (!guard(to)) allowed = false;
  return allowed;
}

function notify(): void {
  shownAddress = currentAddress();
  for (const listener of listeners) listener();
}

function addressChanged(): void {
  const to = currentAddress();
  if (shownAddress !== null && to !== shownAddress && !mayLeave(to)) {
    // The back button or a plain link moved the address: put it back until the user decides.
    window.history.replaceState(window.history.state, '', `${window.location.pathname}${window.location.search}#${shownAddress}`);
    return;
  }
  notify();
}

/**
 * While a screen holds unsaved changes: leaving it (a link, the navigation, the back button) is refused and the
 * guard is told where the user wanted to go. Returns the removal.
 */
export function addLeaveGuard(guard: LeaveGuard): () => void {
  leaveGuards.add(guard);
  shownAddress = currentAddress();
  // Listening while guarded, so a change from outside is seen even where no screen reads the address.
  const stopListening = subscribe(() => undefined);
  return () => {
    leaveGuards.delete(guard);
    stopListening();
  };
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) {
    window.addEventListener('hashchange', addressChanged);
    window.addEventListener('popstate', addressChanged);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      window.removeEventListener('hashchange', addressChanged);
      window.removeEventListener('popstate', addressChanged);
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

/**
 * Moves to another address. A leave guard may refuse it; `replace` (redirects) and `force` (the user already said
 * "Leave") pass without asking.
 */
export function navigate(address: string, options: { replace?: boolean; force?: boolean } = {}): void {
  if (address === currentAddress()) return;
  if (!options.replace && !options.force && !mayLeave(address)) return;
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
