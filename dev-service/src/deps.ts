import type { BotOrders } from './fleet/bot-orders.ts';
import type { Clock } from './clock.ts';
import type { DiscordPoster } from './discord/discord-poster.ts';
import type { Fleet } from './fleet/fleet.ts';
import type { ChangeAdmission } from './http/change-admission.ts';
import type { HeavyReads } from './http/heavy-reads.ts';
import type { SignInPacing } from './auth/sign-in-pacing.ts';
import type { LiveHub } from './live/hub.ts';
import type { Store } from './store.ts';

/** What route handlers work with. */
export interface Deps {
  readonly store: Store;
  readonly clock: Clock;
  readonly hub: LiveHub;
  readonly fleet: Fleet;
  /** What the bots' PCs are carrying out after a control. */
  readonly orders: BotOrders;
  /** Failed sign-ins per user name and address, to slow down guessing. */
  readonly pacing: SignInPacing;
  /** Posts to Discord webhooks (in test mode to a test's receiver, otherwise only reported). */
  readonly discord: DiscordPoster;
  /** Log, player and ledger searches, off the request thread and capped per session and account. */
  readonly reads: HeavyReads;
  /** Changes under way per session (or API key) and account, capped. */
  readonly changes: ChangeAdmission;
}
