import type { Clock } from '../clock.ts';
import { KIT_NAMES, PLACES } from '../demo/demo-logs.ts';
import type { Random } from '../random.ts';
import type { Millis, Store } from '../store.ts';
import { isFinished, type RequestInput } from '../store/requests.ts';

/** A kit's dinos arrive one per step; a teleport takes one step too. */
export const DELIVERY_STEP_MS = 8_000;
/** How often open requests are brought up to the service's clock. */
export const DELIVERY_TICK_MS = 1_000;

/** Who asked, as the bot on the server sees them. */
export interface Asker {
  readonly key: string;
  readonly name: string;
  readonly tribe: string;
  readonly implant: string;
  readonly serverId: string;
}

/** What a player asked for, and whether the bot turns it down at once (with that reason). */
export interface Ask {
  readonly command: string;
  readonly kit: string;
  /** Dinos of the kit to deliver. */
  readonly total: number;
  readonly refusal: string | null;
}

function dinos(count: number): string {
  return `${count} dino${count === 1 ? '' : 's'}`;
}

/** The request as it stands the moment the player asked. */
export function requestOf(accountId: string, asker: Asker | null, ask: Ask, at: Millis): RequestInput {
  const { command, kit, total } = ask;
  const words = `/${command}${kit ? ` ${kit}` : ''}`;
  const base = {
    accountId,
    at,
    serverId: asker?.serverId ?? '',
    playerKey: asker?.key ?? '',
    player: asker === null ? null : { name: asker.name, tribe: asker.tribe },
    command,
    kit,
    total: command === 'kit' ? total : 0,
    done: 0,
    rawDetail: asker === null ? words : `${asker.name} (${asker.implant}): ${words}`,
  };
  if (ask.refusal !== null) return { ...base, status: 'failed', detail: ask.refusal };
  if (command === 'kit') {
    return total > 0
      ? { ...base, status: 'delivering', detail: `Items given; ${dinos(total)} follow one by one.` }
      : { ...base, status: 'done', detail: 'Items given.' };
  }
  if (command === 'tp') return { ...base, status: 'teleporting', detail: `On the way to ${kit}.` };
  return { ...base, status: 'done', detail: null };
}

/**
 * An open request brought up to `now`: a kit's dinos arrive one per step after the request, a teleport lands after
 * one step. Answers the same object when nothing changed.
 */
export function advanced<T extends RequestInput>(request: T, now: Millis): T {
  if (isFinished(request.status)) return request;
  const steps = Math.max(0, Math.floor((now - request.at) / DELIVERY_STEP_MS));
  if (request.command === 'kit' && request.total > 0) {
    const done = Math.min(request.total, steps);
    if (done === request.done) return request;
    if (done === request.total) return { ...request, done, status: 'done', detail: `Items and ${dinos(done)} delivered.` };
    return { ...request, done, detail: 'Items given; the next dino is on its way.' };
  }
  if (steps === 0) return request;
  return { ...request, status: 'done', detail: request.command === 'tp' ? `Teleported to ${request.kit}.` : null };
}

const REFUSALS: Readonly<Record<string, readonly string[]>> = {
  kit: ['Not enough points for this kit.', 'This kit is still on cooldown.', 'Kits are not given out right now.'],
  tp: ['Teleports are off while carrying a dino.', 'No teleport of that name.'],
};

/** What a simulated player asks for: mostly kits, some with dinos; now and then refused. */
export function randomAsk(random: Random): Ask {
  const command = random.pick(['kit', 'kit', 'kit', 'tp', 'points', 'top']);
  const kit = command === 'kit' ? random.pick(KIT_NAMES) : command === 'tp' ? random.pick(PLACES) : '';
  const total = command === 'kit' && random.chance(0.6) ? random.between(1, 4) : 0;
  const reasons = REFUSALS[command];
  return { command, kit, total, refusal: reasons && random.chance(0.1) ? random.pick(reasons) : null };
}

/**
 * Carries out the open requests of every account on the service's clock (in test mode the clock tests move), so a
 * kit's delivery count moves while the feed is open.
 */
export class RequestDeliveries {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
  ) {}

  /** Brings every open request up to now; answers how many changed. */
  tick(): number {
    const now = this.clock.now();
    // Most ticks find nothing due: only then is a transaction opened.
    const due = this.store.requests.openRequests().flatMap((request) => {
      const next = advanced(request, now);
      return next === request ? [] : [next];
    });
    if (due.length === 0) return 0;
    return this.store.transaction(() => due.filter((next) => this.store.requests.update(next)).length);
  }

  start(intervalMs = DELIVERY_TICK_MS): void {
    this.timer ??= setInterval(() => this.tick(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
