import {
  ArrowLeftRight,
  Bot,
  Building2,
  Coins,
  Compass,
  Eraser,
  Gift,
  KeyRound,
  Link as ChainLink,
  LogIn,
  MapPin,
  MessagesSquare,
  Monitor,
  Package,
  Plane,
  Radar,
  ScrollText,
  ShieldAlert,
  SquareSlash,
  Trash2,
  Trophy,
  UserCog,
  Users,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import type { Access } from '../access.ts';
import { accountScreens, operatorScreens, type AccountPath, type AppPath, type OperatorPath } from '../app-routes.ts';

export interface NavEntry {
  readonly label: string;
  readonly path: AppPath;
  readonly icon: LucideIcon;
  /** The fleet's Bots entry carries the bot count and the attention badge. */
  readonly botsBadge?: boolean;
}

export interface NavGroupModel {
  readonly label: string;
  readonly entries: readonly NavEntry[];
}

const operatorEntry = (path: OperatorPath, icon: LucideIcon): NavEntry => ({ label: operatorScreens[path], path, icon });
const accountEntry = (path: AccountPath, icon: LucideIcon, botsBadge = false): NavEntry => ({
  label: accountScreens[path],
  path,
  icon,
  ...(botsBadge ? { botsBadge } : {}),
});

const platform: NavGroupModel = {
  label: 'Platform',
  entries: [
    operatorEntry('/admin/bots', Bot),
    operatorEntry('/admin/accounts', Building2),
    operatorEntry('/admin/pcs', Monitor),
    operatorEntry('/admin/sign-ins', LogIn),
  ],
};

// Shown to every account user; each screen deals with missing keys itself.
const accountGroups: readonly NavGroupModel[] = [
  {
    label: 'Fleet',
    entries: [
      accountEntry('/bots', Bot, true),
      accountEntry('/players', Users),
      accountEntry('/logs', ScrollText),
      accountEntry('/nitrado', ChainLink),
    ],
  },
  {
    label: 'Chat commands',
    entries: [
      accountEntry('/requests', MessagesSquare),
      accountEntry('/kits', SquareSlash),
      accountEntry('/commands', MapPin),
      accountEntry('/moderation', ShieldAlert),
      accountEntry('/cross-chat', ArrowLeftRight),
    ],
  },
  { label: 'Economy', entries: [accountEntry('/economy', Coins), accountEntry('/leaderboards', Trophy)] },
  {
    label: 'Events',
    entries: [
      accountEntry('/events/hunts', Compass),
      accountEntry('/events/drop-party', Plane),
      accountEntry('/events/giveaways', Gift),
      accountEntry('/events/loot', Package),
      accountEntry('/events/boosts', Zap),
    ],
  },
  { label: 'Discord', entries: [accountEntry('/trackers', Radar)] },
];

/** The navigation a user sees, in display order. */
export function navigationFor(access: Access): NavGroupModel[] {
  if (access.operator) return [platform];
  const groups = [...accountGroups];
  if (access.gate('manageUsers').holds) {
    const entries = [accountEntry('/permissions', UserCog)];
    if (access.can('manageApi')) entries.push(accountEntry('/api', KeyRound));
    groups.push({ label: 'Permissions', entries });
  }
  if (access.gate('wipeData').holds) {
    const entries = [accountEntry('/wipe', Eraser)];
    if (access.can('deleteAccount')) entries.push(accountEntry('/delete-account', Trash2));
    groups.push({ label: 'Data', entries });
  }
  return groups;
}
