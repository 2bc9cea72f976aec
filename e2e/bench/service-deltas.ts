// Drives the local service (in test mode) for the bots page benchmark: signs the benchmark's user in and changes
// bots through the control surface at a steady rate, so the service itself pushes each change on the live feed.

import type { LocalService } from '../browser/harness.ts';

const states = ['running', 'running', 'running', 'running', 'queued', 'launching', 'joining', 'spawning', 'stopped', 'idle'];
const spawns = ['alive', 'alive', 'dead', 'respawn', 'joining', 'menu'];

/** Repeatable numbers, so every run sends the same changes. */
function randomSource(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export interface DeltaRun {
  sent: number;
  elapsedMs: number;
}

/** The session record of a sign-in, as the program keeps it. */
export interface SessionRecord {
  session: string;
}

export class ServiceDeltas {
  private readonly random = randomSource(7);
  private readonly players = new Map<string, number>();
  private failure: Error | null = null;

  private constructor(
    private readonly service: LocalService,
    private readonly botIds: readonly string[],
  ) {}

  /** Signs `username` in and reads the account's bots; answers the pusher and the session record for the page. */
  static async start(service: LocalService, username: string): Promise<{ deltas: ServiceDeltas; session: SessionRecord }> {
    const response = await fetch(`${service.url}/auth/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ username, token: await service.demoToken(username) }),
    });
    if (!response.ok) throw new Error(`signing ${username} in failed: ${response.status} ${await response.text()}`);
    const session = (await response.json()) as SessionRecord;
    const overview = await fetch(`${service.url}/account/overview`, { headers: { authorization: `Bearer ${session.session}` } });
    const { bots } = (await overview.json()) as { bots: { id: string }[] };
    return { deltas: new ServiceDeltas(service, bots.map((bot) => bot.id)), session };
  }

  /** Changes `perSecond` bots a second, one each, for `durationMs`; resolves with what was sent once all were answered. */
  async pushDeltas(perSecond: number, durationMs: number): Promise<DeltaRun> {
    const interval = 1_000 / perSecond;
    const start = performance.now();
    const pending = new Set<Promise<void>>();
    let sent = 0;
    const elapsedMs = await new Promise<number>((resolve) => {
      const tick = () => {
        const elapsed = performance.now() - start;
        // Catch up after a late timer, so the rate holds over the run.
        while (sent < Math.floor(elapsed / interval) + 1 && elapsed < durationMs) {
          const request = this.send().finally(() => pending.delete(request));
          pending.add(request);
          sent++;
        }
        if (elapsed >= durationMs) resolve(elapsed);
        else setTimeout(tick, Math.max(0, sent * interval - elapsed));
      };
      tick();
    });
    await Promise.all(pending);
    if (this.failure) throw this.failure;
    return { sent, elapsedMs };
  }

  private nextChange(): { botId: string; change: Record<string, unknown> } {
    const botId = this.botIds[Math.floor(this.random() * this.botIds.length)] ?? '';
    const roll = this.random();
    if (roll < 0.6) {
      const players = Math.max(0, (this.players.get(botId) ?? 20) + (this.random() < 0.5 ? -1 : 1));
      this.players.set(botId, players);
      return { botId, change: { playerCount: players } };
    }
    // A state change moves the row to another group.
    if (roll < 0.85) return { botId, change: { state: states[Math.floor(this.random() * states.length)] ?? 'running' } };
    return { botId, change: { spawn: spawns[Math.floor(this.random() * spawns.length)] ?? 'alive' } };
  }

  private async send(): Promise<void> {
    const { botId, change } = this.nextChange();
    try {
      await this.service.control('POST', `/bots/${botId}`, change);
    } catch (error) {
      this.failure ??= error instanceof Error ? error : new Error(String(error));
    }
  }
}
