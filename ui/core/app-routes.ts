import type { ComponentType } from 'react';
import { addressPath } from './hash-router.ts';
import type { Session } from './session-record.ts';

export type RouteDecision =
  | { kind: 'redirect'; to: string }
  | { kind: 'sign-in' }
  | { kind: 'signed-in'; path: AppPath };

/** The operator console's addresses, with the name each screen goes by. */
export const operatorScreens = {
  '/admin/bots': 'Bots',
  '/admin/accounts': 'Accounts',
  '/admin/pcs': 'PCs',
  '/admin/sign-ins': 'Sign-ins',
} as const;

/** The account screens' addresses, with the name each screen goes by. */
export const accountScreens = {
  '/bots': 'Bots',
  '/players': 'Players',
  '/logs': 'Logs',
  '/nitrado': 'Nitrado',
  '/requests': 'Requests',
  '/kits': 'Kits',
  '/commands': 'Commands',
  '/moderation': 'Moderation',
  '/cross-chat': 'Cross-chat',
  '/economy': 'Points and playtime',
  '/leaderboards': 'Leaderboards',
  '/events/hunts': 'Scavenger hunt',
  '/events/drop-party': 'Drop party',
  '/events/giveaways': 'Giveaway',
  '/events/loot': 'Loot pools',
  '/events/boosts': 'Points boosts',
  '/trackers': 'Trackers',
  '/permissions': 'App Permissions',
  '/api': 'API',
  '/wipe': 'Wipe Management',
  '/delete-account': 'Delete account',
} as const;

export type OperatorPath = keyof typeof operatorScreens;
export type AccountPath = keyof typeof accountScreens;
export type AppPath = OperatorPath | AccountPath;

/** The screen drawn at each address; the route table outside the core fills it. */
export type ScreenTable = Readonly<Record<AppPath, ComponentType>>;

export const operatorHome: OperatorPath = '/admin/bots';
export const accountHome: AccountPath = '/bots';

function isOperatorPath(path: string): path is OperatorPath {
  return Object.hasOwn(operatorScreens, path);
}

function isAccountPath(path: string): path is AccountPath {
  return Object.hasOwn(accountScreens, path);
}

export function screenTitle(path: AppPath): string {
  return isOperatorPath(path) ? operatorScreens[path] : accountScreens[path];
}

/** Where an address leads for the current session: a screen, or another address that replaces it. */
export function decideRoute(address: string, session: Session | null): RouteDecision {
  const path = addressPath(address);
  const home = session?.me.user.admin ? operatorHome : accountHome;
  if (path === '/login') return session ? { kind: 'redirect', to: home } : { kind: 'sign-in' };
  if (!session) return { kind: 'redirect', to: '/login' };
  if (session.me.user.admin) {
    return isOperatorPath(path) ? { kind: 'signed-in', path } : { kind: 'redirect', to: operatorHome };
  }
  return isAccountPath(path) ? { kind: 'signed-in', path } : { kind: 'redirect', to: accountHome };
}
