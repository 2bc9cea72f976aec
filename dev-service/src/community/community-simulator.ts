import type { Clock } from '../clock.ts';
import type { Random } from '../random.ts';
import type { Store } from '../store.ts';

/** How often the simulated chat filter acts somewhere on the account's servers. */
export const MODERATION_STEP_MS = 20_000;

const WORDS = ['noob', 'scrub', 'trash', 'admin'] as const;

/**
 * What the bots' filters would report: now and then a strike warning, a kick, a ban or a rename on one of the
 * account's servers, written to the log where the Moderation screen and the Logs read it.
 */
export class CommunitySimulator {
  private timer: NodeJS.Timeout | null = null;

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

  start(): void {
    this.timer ??= setInterval(() => this.step(), MODERATION_STEP_MS);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
