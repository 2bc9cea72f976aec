import type { Clock } from '../clock.ts';
import type { BotChange, Fleet } from './fleet.ts';
import type { Bot, Store } from '../store.ts';

/** One change on a bot's way, and how long after the step before it the PC reports it. */
export interface OrderStep {
  /** 0: at once (the first step of an order, as the PC takes it). */
  readonly afterMs: number;
  /** Built when the step is applied, so it reads the bot as it is then (e.g. its server's name). */
  readonly change: (bot: Bot, store: Store) => BotChange;
}

/** An order a bot's PC carries out step by step, e.g. a restart: stopping, queued, launching, … running. */
export interface OrderPlan {
  readonly name: string;
  readonly steps: readonly OrderStep[];
}

interface Order {
  readonly botId: string;
  readonly name: string;
  /** The steps still to come, the next one first. */
  readonly steps: OrderStep[];
  nextDueAt: number;
  /**
   * The next step came due while it could not be applied (its PC offline, or the orders paused). Once applied, the
   * step after it counts from then, so the rest of the way is not rushed through at once.
   */
  held: boolean;
}

/** A step that was applied, for the control surface's answers. */
export interface AppliedStep {
  readonly botId: string;
  readonly order: string;
  readonly state: string | null;
}

export interface PendingOrder {
  readonly botId: string;
  readonly order: string;
  readonly stepsLeft: number;
  readonly nextDueAt: number;
  /** Its PC is not connected: the order waits for it. */
  readonly waiting: boolean;
}

export interface OrderPace {
  /** No step is applied on its own (the control surface steps them). */
  readonly paused: boolean;
  /** Used instead of every step's own delay; null: the steps' own delays. */
  readonly stepMs: number | null;
}

const NORMAL_PACE: OrderPace = { paused: false, stepMs: null };

/**
 * The orders the bots' PCs are carrying out. A control (start, stop, restart, a move) gives the bot an order; its
 * steps are applied on the service's clock through the fleet, so each state reaches the live feed and the activity
 * as the PC would report it. A bot carries one order at a time: a new one replaces the old. While a bot's PC is not
 * connected its order waits.
 */
export class BotOrders {
  private readonly orders = new Map<string, Order>();
  private currentPace: OrderPace = NORMAL_PACE;
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly fleet: Fleet,
    private readonly clock: Clock,
  ) {}

  /** Gives the bot an order in place of any it has; a first step without delay is applied at once. */
  give(bot: Bot, plan: OrderPlan): AppliedStep[] {
    this.orders.delete(bot.id);
    const [first] = plan.steps;
    if (!first) return [];
    const order: Order = {
      botId: bot.id,
      name: plan.name,
      steps: [...plan.steps],
      nextDueAt: this.clock.now() + this.delayOf(first),
      held: false,
    };
    this.orders.set(bot.id, order);
    const applied: AppliedStep[] = [];
    // The PC takes the order at once, also while the others are paused: only the later steps wait.
    if (first.afterMs === 0) this.applyDue(order, this.clock.now(), applied);
    return applied;
  }

  /** Drops the bot's order, e.g. when the bot was changed some other way. */
  cancel(botId: string): void {
    this.orders.delete(botId);
  }

  has(botId: string): boolean {
    return this.orders.has(botId);
  }

  /** The name of the order the bot is carrying out, if any. */
  orderOf(botId: string): string | null {
    return this.orders.get(botId)?.name ?? null;
  }

  clear(): void {
    this.orders.clear();
    this.currentPace = NORMAL_PACE;
  }

  /** Applies every step whose time has come, in order, each with its own delta (unless paused). */
  tick(): AppliedStep[] {
    const applied: AppliedStep[] = [];
    if (this.currentPace.paused || this.orders.size === 0) return applied;
    const now = this.clock.now();
    this.store.transaction(() => {
      for (const order of [...this.orders.values()]) this.applyDue(order, now, applied);
    });
    return applied;
  }

  /**
   * Applies the next step of every order (or of one bot's), whatever its time; the step after it counts from now.
   * Orders of bots whose PC is not connected keep waiting.
   */
  step(botId?: string): AppliedStep[] {
    const applied: AppliedStep[] = [];
    const now = this.clock.now();
    const chosen = botId === undefined ? [...this.orders.values()] : [this.orders.get(botId)].filter((o) => o !== undefined);
    this.store.transaction(() => {
      for (const order of chosen) {
        order.nextDueAt = now;
        order.held = true;
        this.applyDue(order, now, applied, 1);
      }
    });
    return applied;
  }

  pace(): OrderPace {
    return this.currentPace;
  }

  setPace(change: Partial<OrderPace>): OrderPace {
    const wasPaused = this.currentPace.paused;
    this.currentPace = { ...this.currentPace, ...change };
    if (wasPaused && !this.currentPace.paused) {
      // Steps that came due during the pause go one by one from now on, not all at once.
      const now = this.clock.now();
      for (const order of this.orders.values()) if (order.nextDueAt <= now) order.held = true;
    }
    return this.currentPace;
  }

  pending(): PendingOrder[] {
    return [...this.orders.values()].map((order) => ({
      botId: order.botId,
      order: order.name,
      stepsLeft: order.steps.length,
      nextDueAt: order.nextDueAt,
      waiting: this.store.bots.get(order.botId)?.online !== true,
    }));
  }

  start(intervalMs = 250): void {
    if (this.timer) return;
    this.timer = setInterval(() => this.tick(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  private delayOf(step: OrderStep): number {
    return step.afterMs === 0 ? 0 : (this.currentPace.stepMs ?? step.afterMs);
  }

  private applyDue(order: Order, now: number, applied: AppliedStep[], limit = Number.POSITIVE_INFINITY): void {
    let count = 0;
    while (count < limit) {
      const step = order.steps[0];
      if (!step || order.nextDueAt > now) break;
      const bot = this.store.bots.get(order.botId);
      if (!bot) {
        this.orders.delete(order.botId);
        return;
      }
      if (!bot.online) {
        order.held = true;
        return;
      }
      order.steps.shift();
      const change = step.change(bot, this.store);
      this.fleet.change(bot, change);
      applied.push({ botId: bot.id, order: order.name, state: change.state ?? null });
      count += 1;
      const next = order.steps[0];
      if (!next) break;
      // Scheduled times follow one another, so moving the clock far ahead plays the whole way, step by step.
      order.nextDueAt = (order.held ? now : order.nextDueAt) + this.delayOf(next);
      order.held = false;
    }
    if (order.steps.length === 0 && this.orders.get(order.botId) === order) this.orders.delete(order.botId);
  }
}
