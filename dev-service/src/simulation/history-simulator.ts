import type { Clock } from '../clock.ts';
import { runningBoost } from '../community/boost-watch.ts';
import type { Random } from '../random.ts';
import { randomAsk, requestOf } from './requests-simulator.ts';
import type { Store } from '../store.ts';

/** How often the simulated players do something; each pass does a handful of cheap writes. */
export const HISTORY_STEP_MS = 5_000;

/**
 * The players of an account, as the bots would report them: one joins or leaves now and then, those online earn
 * playtime points, and some use chat commands. Everything goes through the store, so the directory, the ledger and
 * the log read it like recorded history.
 */
export class HistorySimulator {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
    private readonly random: Random,
    private readonly accountId: string,
  ) {}

  step(): void {
    this.store.transaction(() => {
      const now = this.clock.now();
      const online = this.store.players.onlineKeys(this.accountId);
      // Someone joins or leaves.
      const page = this.store.players.page({ accountId: this.accountId, scope: null, q: '', status: this.random.chance(0.5) ? 'online' : 'offline', serverId: null, page: this.random.between(0, 9), pageSize: 20 });
      const mover = page.players.length > 0 ? this.random.pick(page.players) : null;
      if (mover) {
        const joining = !mover.online;
        const servers = mover.servers.map((server, index) => (index === 0 ? { ...server, online: joining, lastSeen: now } : server));
        this.store.players.save(this.accountId, { ...mover, online: joining, lastSeen: now, servers });
      }
      if (online.length === 0) return;
      // Playtime points for one player online.
      const key = this.random.pick(online);
      const player = this.store.players.player(this.accountId, key, null);
      if (!player?.xuid) return;
      const gamertag = player.gamertag ?? player.name ?? '';
      const playedOn = player.servers.find((server) => server.online)?.serverId ?? player.servers[0]?.serverId ?? '';
      // A points boost running on that server multiplies the earnings.
      const boost = runningBoost(this.store, this.accountId, playedOn, now);
      const amount = Math.round(10 * (boost?.multiplier ?? 1));
      const detail = boost ? `${boost.name} (${boost.multiplier}x)` : '';
      this.store.wallets.addEntry({ accountId: this.accountId, xuid: player.xuid, gamertag, at: now, kind: 'playtime', amount, minutes: 30, serverId: playedOn, detail });
      // Now and then a chat command; a kit costs points unless the bot turned it down.
      if (this.random.chance(0.4)) {
        const server = player.servers[0];
        const asker = { key, name: gamertag, tribe: player.tribe ?? '', implant: server?.implant ?? '', serverId: server?.serverId ?? '' };
        const request = this.store.requests.add(requestOf(this.accountId, asker, randomAsk(this.random), now));
        if (request.command === 'kit' && request.status !== 'failed') {
          this.store.wallets.addEntry({ accountId: this.accountId, xuid: player.xuid, gamertag, at: now, kind: 'kit', amount: -Math.min(25, this.store.wallets.wallet(this.accountId, player.xuid)?.points ?? 0), detail: request.kit });
        }
      }
    });
  }

  start(intervalMs = HISTORY_STEP_MS): void {
    if (this.timer) return;
    this.timer = setInterval(() => this.step(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
