import { lazy } from 'react';
import type { ScreenTable } from './core/app-routes.ts';

// Each subsystem's screens are their own chunks, fetched when a screen is first opened; the start chunk keeps only
// the core, the frame and the sign-in screen.
const ModerationScreen = lazy(() => import('./community/moderation/ModerationScreen.tsx').then((module) => ({ default: module.ModerationScreen })));
const BoostsScreen = lazy(() => import('./community/boosts/BoostsScreen.tsx').then((module) => ({ default: module.BoostsScreen })));
const TrackersScreen = lazy(() => import('./community/trackers/TrackersScreen.tsx').then((module) => ({ default: module.TrackersScreen })));
const WipeScreen = lazy(() => import('./community/wipe/WipeScreen.tsx').then((module) => ({ default: module.WipeScreen })));
const CrossChatScreen = lazy(() => import('./community/cross-chat/CrossChatScreen.tsx').then((module) => ({ default: module.CrossChatScreen })));
const EconomyScreen = lazy(() => import('./community/economy/EconomyScreen.tsx').then((module) => ({ default: module.EconomyScreen })));
const KitsScreen = lazy(() => import('./catalog/kits/KitsScreen.tsx').then((module) => ({ default: module.KitsScreen })));
const CommandsScreen = lazy(() => import('./catalog/commands/CommandsScreen.tsx').then((module) => ({ default: module.CommandsScreen })));
const BotsPage = lazy(() => import('./fleet/BotsPage.tsx').then((module) => ({ default: module.BotsPage })));
const LogsScreen = lazy(() => import('./servers/logs/LogsScreen.tsx').then((module) => ({ default: module.LogsScreen })));
const LeaderboardsScreen = lazy(() =>
  import('./community/leaderboards/LeaderboardsScreen.tsx').then((module) => ({ default: module.LeaderboardsScreen })),
);
const PlayersScreen = lazy(() => import('./servers/players/PlayersScreen.tsx').then((module) => ({ default: module.PlayersScreen })));
const RequestsScreen = lazy(() => import('./servers/requests/RequestsScreen.tsx').then((module) => ({ default: module.RequestsScreen })));
const NitradoScreen = lazy(() => import('./servers/nitrado/NitradoScreen.tsx').then((module) => ({ default: module.NitradoScreen })));
const LootPoolsScreen = lazy(() => import('./catalog/loot-pools/LootPoolsScreen.tsx').then((module) => ({ default: module.LootPoolsScreen })));
const DeleteAccountScreen = lazy(() => import('./account/DeleteAccountScreen.tsx').then((module) => ({ default: module.DeleteAccountScreen })));
const HuntsScreen = lazy(() => import('./catalog/hunts/HuntsScreen.tsx').then((module) => ({ default: module.HuntsScreen })));
const GiveawaysScreen = lazy(() => import('./catalog/giveaways/GiveawaysScreen.tsx').then((module) => ({ default: module.GiveawaysScreen })));
const DropPartyScreen = lazy(() => import('./catalog/giveaways/DropPartyScreen.tsx').then((module) => ({ default: module.DropPartyScreen })));
const ApiScreen = lazy(() => import('./account/api/ApiScreen.tsx').then((module) => ({ default: module.ApiScreen })));
const BotBoard = lazy(() => import('./operator/bots/BotBoard.tsx').then((module) => ({ default: module.BotBoard })));
const PcsScreen = lazy(() => import('./operator/pcs/PcsScreen.tsx').then((module) => ({ default: module.PcsScreen })));
const PermissionsScreen = lazy(() => import('./account/PermissionsScreen.tsx').then((module) => ({ default: module.PermissionsScreen })));
const AccountsScreen = lazy(() => import('./operator/accounts/AccountsScreen.tsx').then((module) => ({ default: module.AccountsScreen })));
const OperatorSignInsScreen = lazy(() =>
  import('./operator/sign-ins/OperatorSignInsScreen.tsx').then((module) => ({ default: module.OperatorSignInsScreen })),
);

// The route table: the screen drawn at each address.
export const screenTable: ScreenTable = {
  '/admin/bots': BotBoard,
  '/admin/accounts': AccountsScreen,
  '/admin/pcs': PcsScreen,
  '/admin/sign-ins': OperatorSignInsScreen,
  '/bots': BotsPage,
  '/players': PlayersScreen,
  '/logs': LogsScreen,
  '/nitrado': NitradoScreen,
  '/requests': RequestsScreen,
  '/kits': KitsScreen,
  '/commands': CommandsScreen,
  '/moderation': ModerationScreen,
  '/cross-chat': CrossChatScreen,
  '/economy': EconomyScreen,
  '/leaderboards': LeaderboardsScreen,
  '/events/hunts': HuntsScreen,
  '/events/drop-party': DropPartyScreen,
  '/events/giveaways': GiveawaysScreen,
  '/events/loot': LootPoolsScreen,
  '/events/boosts': BoostsScreen,
  '/trackers': TrackersScreen,
  '/permissions': PermissionsScreen,
  '/api': ApiScreen,
  '/wipe': WipeScreen,
  '/delete-account': DeleteAccountScreen,
};
