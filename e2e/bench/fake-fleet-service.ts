// A stand-in service for the bots page benchmark: one account with a large fleet, the built UI, the snapshot, the
// overview and the live feed, and deltas pushed at a steady rate on request. It answers only what the page asks for
// while it shows the bots; it listens on 127.0.0.1 only.

import { readFile } from 'node:fs/promises';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import path from 'node:path';
import { WebSocketServer, type WebSocket } from 'ws';

const states = ['running', 'running', 'running', 'running', 'queued', 'launching', 'joining', 'spawning', 'stopped', 'idle'];
const spawns = ['alive', 'alive', 'dead', 'respawn', 'joining', 'menu'];
const maps = ['TheIsland', 'ScorchedEarth', 'Ragnarok', 'Aberration', 'Extinction', 'Genesis', 'Valguero', 'Fjordur'];

interface FakeBot {
  id: string;
  serverId: string | null;
  state: string;
  online: boolean;
  playerCount: number;
  spawn: string;
}

/** Repeatable numbers, so every run pushes the same changes. */
function randomSource(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const contentTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

export interface DeltaRun {
  sent: number;
  elapsedMs: number;
}

export class FakeFleetService {
  readonly session = {
    session: 'fws_bench_session',
    expiresAt: new Date(Date.now() + 12 * 3_600_000).toISOString(),
    me: {
      user: { username: 'anna', admin: false, owner: true, permissions: ['bots.manage'], serverIds: null },
      account: { name: 'Bench tribe', maxUsers: 5 },
    },
  };

  private readonly bots: FakeBot[] = [];
  private readonly sockets = new Set<WebSocket>();
  private readonly random = randomSource(7);
  private readonly started = Date.now();

  private constructor(
    private readonly server: Server,
    private readonly wss: WebSocketServer,
    readonly url: string,
    count: number,
  ) {
    for (let i = 0; i < count; i++) {
      const state = i % 50 === 7 ? 'crashed' : (states[i % states.length] ?? 'running');
      this.bots.push({
        id: `bot-${String(i).padStart(8, '0')}`,
        // A few bots wait on no server.
        serverId: i % 97 === 13 ? null : `srv-${String(i).padStart(5, '0')}`,
        state,
        online: i % 61 !== 5,
        playerCount: Math.floor(this.random() * 60),
        spawn: spawns[i % spawns.length] ?? 'alive',
      });
    }
  }

  static async start(port: number, uiDir: string, count: number): Promise<FakeFleetService> {
    const wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => (protocols.has('quillon') ? 'quillon' : false) });
    let service: FakeFleetService | null = null;
    const server = createServer((req, res) => {
      if (!service) return res.writeHead(503).end();
      service.answer(req, res, uiDir).catch(() => res.writeHead(500).end());
    });
    server.on('upgrade', (req, socket, head) => {
      if (req.url !== '/ws/app') return socket.destroy();
      wss.handleUpgrade(req, socket, head, (ws) => service?.accept(ws));
    });
    await new Promise<void>((resolve) => server.listen(port, '127.0.0.1', resolve));
    service = new FakeFleetService(server, wss, `http://127.0.0.1:${port}`, count);
    return service;
  }

  async stop(): Promise<void> {
    for (const socket of this.sockets) socket.terminate();
    this.wss.close();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  get openFeeds(): number {
    return this.sockets.size;
  }

  /** Pushes `perSecond` deltas a second, each changing one bot, for `durationMs`; resolves with what was sent. */
  pushDeltas(perSecond: number, durationMs: number): Promise<DeltaRun> {
    const interval = 1_000 / perSecond;
    const start = performance.now();
    let sent = 0;
    return new Promise((resolve) => {
      const tick = () => {
        const elapsed = performance.now() - start;
        // Catch up after a late timer, so the rate holds over the run.
        while (sent < Math.floor(elapsed / interval) + 1 && elapsed < durationMs) {
          this.broadcast(this.nextDelta());
          sent++;
        }
        if (elapsed >= durationMs) resolve({ sent, elapsedMs: elapsed });
        else setTimeout(tick, Math.max(0, (sent * interval) - elapsed));
      };
      tick();
    });
  }

  private nextDelta(): unknown {
    const bot = this.bots[Math.floor(this.random() * this.bots.length)];
    if (!bot) return { t: 'delta', instances: {} };
    const roll = this.random();
    const instance: Record<string, unknown> = {};
    if (roll < 0.6) {
      bot.playerCount = Math.max(0, bot.playerCount + (this.random() < 0.5 ? -1 : 1));
      instance.playerCount = bot.playerCount;
    } else if (roll < 0.85) {
      // A state change moves the row to another group.
      bot.state = states[Math.floor(this.random() * states.length)] ?? 'running';
      instance.state = bot.state;
    } else {
      bot.spawn = spawns[Math.floor(this.random() * spawns.length)] ?? 'alive';
      instance.spawn = bot.spawn;
    }
    return { t: 'delta', instances: { [bot.id]: { sections: { instance } } } };
  }

  private broadcast(message: unknown): void {
    const text = JSON.stringify(message);
    for (const socket of this.sockets) socket.send(text);
  }

  private accept(ws: WebSocket): void {
    this.sockets.add(ws);
    ws.once('close', () => this.sockets.delete(ws));
    ws.send(JSON.stringify({ t: 'ready' }));
  }

  private rawInstance(bot: FakeBot) {
    return {
      id: bot.id,
      online: bot.online,
      state: bot.state,
      sections: { instance: { state: bot.state, spawn: bot.spawn, playerCount: bot.playerCount }, players: {}, game: {} },
    };
  }

  private overview() {
    const iso = (ms: number) => new Date(ms).toISOString();
    return {
      bots: this.bots.map((bot, i) => ({
        id: bot.id,
        serverId: bot.serverId,
        state: bot.state,
        online: bot.online,
        autoJoin: i % 5 !== 0,
        startRequested: i % 5 === 0 && bot.state === 'running',
        // A handful of starts far enough ahead to count down through the whole run.
        startsAt: i % 200 === 3 ? iso(this.started + 600_000) : null,
        lastStateAt: iso(this.started - (i % 120) * 1_000),
        uptime7d: 50 + (i % 50),
        crashes24h: i % 13 === 0 ? 1 : 0,
      })),
      servers: this.bots.flatMap((bot, i) =>
        bot.serverId === null
          ? []
          : [{ id: bot.serverId, name: `Server ${String(i).padStart(4, '0')}`, map: maps[i % maps.length] ?? null, nitradoServiceId: 1_000 + i, nitradoStatus: i % 40 === 9 ? 'stopped' : 'started' }],
      ),
      stats: {
        crashes24h: 12,
        crashesHourly: Array.from({ length: 24 }, (_, h) => h % 5),
        uptime7d: 96.4,
        uptimeDaily: [97.1, 96.2, 95.8, 96.9, 97.4, 95.1, 96.4],
      },
      activity: this.bots.slice(0, 60).map((bot, i) => ({
        id: `act-${i}`,
        botId: bot.id,
        at: iso(this.started - i * 60_000),
        kind: 'state',
        detail: bot.state,
        by: '',
      })),
    };
  }

  private async answer(req: IncomingMessage, res: ServerResponse, uiDir: string): Promise<void> {
    const url = new URL(req.url ?? '/', this.url);
    const json = (body: unknown, status = 200): void => {
      res.writeHead(status, { 'content-type': 'application/json' }).end(JSON.stringify(body));
    };
    const signedIn = req.headers.authorization === `Bearer ${this.session.session}`;
    if (url.pathname === '/auth/refresh' && req.method === 'POST') return json(this.session);
    if (url.pathname === '/snapshot' || url.pathname.startsWith('/account/')) {
      if (!signedIn) return json({ error: 'expired' }, 401);
      if (url.pathname === '/snapshot') {
        const assigned = this.bots.filter((bot) => bot.serverId !== null);
        return json({
          servers: assigned.map((bot) => ({ id: bot.serverId, instances: [this.rawInstance(bot)] })),
          unassigned: this.bots.filter((bot) => bot.serverId === null).map((bot) => this.rawInstance(bot)),
        });
      }
      if (url.pathname === '/account/overview') return json(this.overview());
      return json({ error: 'not here' }, 404);
    }
    // The built UI: its start document for every other address, its files by their plain names.
    const name = url.pathname === '/' || !/^\/assets\/[\w.-]+$/.test(url.pathname) ? '/index.html' : url.pathname;
    const file = path.join(uiDir, name);
    const body = await readFile(file);
    res.writeHead(200, { 'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream' }).end(body);
  }
}
