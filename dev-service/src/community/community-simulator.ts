import type { Clock } from '../clock.ts';
import type { Random } from '../random.ts';
import type { Store } from '../store.ts';
import type { BossRecord } from '../store/community.ts';
import { mapIs } from './map-match.ts';

/** How often the simulated chat filter acts somewhere on the account's servers. */
export const MODERATION_STEP_MS = 20_000;
/** How often a supply drop lands somewhere on the account's Extinction servers. */
export const DROP_STEP_MS = 45_000;
/** How often the bots look in on the Ragnarok bosses (the real round is every 30 minutes; the demo moves faster). */
export const BOSS_STEP_MS = 60_000;

/** The crate codes of supply drops, as often as they land (the demo history draws from the same). */
export const CRATES = ['easy', 'easy', 'medium', 'medium', 'hard', 'legendary'] as const;
const BOSSES = ['golem', 'icequeen'] as const;
const MINUTE = 60_000;

const WORDS = ['noob', 'scrub', 'trash', 'admin'] as const;

/**
 * What the bots' filters would report: now and then a strike warning, a kick, a ban or a rename on one of the
 * account's servers, written to the log where the Moderation screen and the Logs read it.
 */
export class CommunitySimulator {
  private timers: NodeJS.Timeout[] = [];

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
    private readonly random: Random,
    private readonly accountId: string,
  ) {}

  step(): void {
    const servers = this.store.serversOf(this.accountId);
    if (servers.length === 0) return;
    const server = this.random.pick(servers);
    const action = this.random.pick(['warn', 'warn', 'kick', 'ban', 'rename'] as const);
    const word = this.random.pick(WORDS);
    const implant = String(this.random.between(100_000_000, 999_999_999));
    const name = `Survivor${this.random.between(10, 99)}`;
    const rename = action === 'rename';
    this.store.transaction(() => this.store.logs.add({
      accountId: this.accountId,
      type: 'moderation',
      at: this.clock.now(),
      serverId: server.id,
      data: {
        name: rename ? `${word}_${name}` : name,
        implant,
        word,
        kind: rename ? 'name' : 'chat',
        action,
        text: rename ? `Survivor${implant.slice(-5)}` : `get out ${word}`,
        detail: action === 'warn' ? `strike ${this.random.between(1, 2)}` : '',
      },
    }));
  }

  /** A supply drop lands on one of the account's Extinction servers, seen by the bot there. */
  dropStep(): void {
    const servers = this.store.serversOf(this.accountId).filter((server) => mapIs(server.map, 'extinction'));
    if (servers.length === 0) return;
    const server = this.random.pick(servers);
    this.store.transaction(() => this.store.logs.add({
      accountId: this.accountId,
      type: 'osd',
      at: this.clock.now(),
      serverId: server.id,
      data: { rarity: this.random.pick(CRATES), lat: this.random.between(50, 950) / 10, lon: this.random.between(50, 950) / 10, serverName: server.name },
    }));
  }

  /**
   * The bots' round of the boss caves on every Ragnarok server: a boss waits out its timer, is ready once it ran out,
   * and now and then is fought, which starts the timer again.
   */
  bossStep(): void {
    const now = this.clock.now();
    const servers = this.store.serversOf(this.accountId).filter((server) => mapIs(server.map, 'ragnarok'));
    const before = this.store.community.bossesOf(this.accountId);
    const next: BossRecord[] = before.filter((boss) => !servers.some((server) => server.id === boss.serverId));
    for (const server of servers) {
      for (const boss of BOSSES) {
        const last = before.find((record) => record.serverId === server.id && record.boss === boss);
        const timer = () => now + this.random.between(5, 45) * MINUTE;
        let status = last?.status ?? 'unknown';
        let readyAt = last?.readyAt ?? null;
        if (status === 'unknown') {
          status = 'cooldown';
          readyAt = timer();
        } else if (status !== 'ready' && (readyAt === null || readyAt <= now)) {
          status = 'ready';
          readyAt = null;
        } else if (status === 'ready' && this.random.chance(0.3)) {
          status = 'cooldown';
          readyAt = timer();
        }
        next.push({ serverId: server.id, serverName: last?.serverName ?? `${server.name} - (v${this.random.between(350, 360)})`, boss, status, readyAt, checkedAt: now });
      }
    }
    this.store.community.saveBosses(this.accountId, next);
  }

  start(): void {
    if (this.timers.length > 0) return;
    this.timers = [
      setInterval(() => this.step(), MODERATION_STEP_MS),
      setInterval(() => this.dropStep(), DROP_STEP_MS),
      setInterval(() => this.bossStep(), BOSS_STEP_MS),
    ];
    for (const timer of this.timers) timer.unref();
    this.bossStep();
  }

  stop(): void {
    for (const timer of this.timers) clearInterval(timer);
    this.timers = [];
  }
}
