import { addressPath } from './hash-router.ts';
import type { Session } from './session-record.ts';

export type RouteDecision =
  | { kind: 'redirect'; to: string }
  | { kind: 'sign-in' }
  | { kind: 'signed-in'; path: string };

// The addresses that have a screen so far; each screen issue adds its own.
const operatorAddresses = new Set(['/admin/bots']);
const accountAddresses = new Set(['/bots']);

export function operatorHome(): string {
  return '/admin/bots';
}

export function accountHome(): string {
  return '/bots';
}

/** Where an address leads for the current session: a screen, or another address that replaces it. */
export function decideRoute(address: string, session: Session | null): RouteDecision {
  const path = addressPath(address);
  if (path === '/login') return session ? { kind: 'redirect', to: accountHome() } : { kind: 'sign-in' };
  if (!session) return { kind: 'redirect', to: '/login' };
  if (session.me.user.admin) {
    return operatorAddresses.has(path) ? { kind: 'signed-in', path } : { kind: 'redirect', to: operatorHome() };
  }
  return accountAddresses.has(path) ? { kind: 'signed-in', path } : { kind: 'redirect', to: accountHome() };
}
