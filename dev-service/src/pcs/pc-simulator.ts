import type { Clock } from '../clock.ts';
import type { Random } from '../random.ts';
import type { Store } from '../store.ts';
import { agentCheck, registerMachine } from './machines.ts';

const TICK_MS = 5_000;
/** About one new PC every ten minutes, while fewer than this many wait. */
const NEW_PC_CHANCE = TICK_MS / 600_000;
const MAX_WAITING = 2;
const NAMES = ['KILO', 'LIMA', 'MIKE', 'NOVEMBER', 'OSCAR', 'PAPA', 'QUEBEC', 'ROMEO', 'SIERRA', 'TANGO'];

/**
 * The agents on the PCs, outside test mode: connected PCs send a load sample every few seconds, now and then a new
 * PC registers and keeps calling in with its token while it waits for approval.
 */
export class PcSimulator {
  private timer: NodeJS.Timeout | null = null;
  /** The tokens of the agents this simulation started; the demo's own PCs have none that anyone knows. */
  private readonly tokens = new Map<string, string>();

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
    private readonly random: Random,
  ) {}

  start(): void {
    this.timer ??= setInterval(() => this.tick(), TICK_MS).unref();
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  tick(): void {
    const now = this.clock.now();
    this.store.transaction(() => {
      for (const [id, token] of this.tokens) {
        if (agentCheck(this.store, token, now) === 'unknown') this.tokens.delete(id);
      }
      for (const machine of this.store.pcs.all()) {
        if (machine.status !== 'approved' || !machine.connected) continue;
        machine.lastSeen = now;
        machine.metrics = { at: now, cpuPct: this.random.between(5, 95), freeRamMB: this.random.between(1024, 16384) };
        this.store.pcs.save(machine);
      }
      const waiting = this.store.pcs.all().filter((machine) => machine.status === 'waiting').length;
      if (waiting < MAX_WAITING && this.random.chance(NEW_PC_CHANCE)) {
        const users = Array.from({ length: this.random.between(1, 3) }, (_, i) => `bot0${i + 1}`);
        const { machine, token } = registerMachine(this.store, `PC-${this.random.pick(NAMES)}`, users, now);
        this.tokens.set(machine.id, token);
      }
    });
  }
}
