// Stands between the page and the local service so a test can take "the service" away and bring it back while
// the service keeps its sessions, as the hosted service does across a restart. Pages talk to the relay's origin;
// the relay presents the service's own origin to the service.

import { createServer, request, type IncomingMessage, type Server } from 'node:http';
import { connect, type Socket } from 'node:net';
import type { Duplex } from 'node:stream';

export class ServiceRelay {
  private server: Server | null = null;
  private readonly open = new Set<Duplex>();

  constructor(
    readonly port: number,
    private readonly servicePort: number,
  ) {}

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  private headerLines(req: IncomingMessage): Array<[string, string]> {
    const pairs: Array<[string, string]> = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) {
      const name = req.rawHeaders[i] as string;
      let value = req.rawHeaders[i + 1] as string;
      const lower = name.toLowerCase();
      if (lower === 'host') value = `127.0.0.1:${this.servicePort}`;
      if (lower === 'origin' && value === this.url) value = `http://127.0.0.1:${this.servicePort}`;
      pairs.push([name, value]);
    }
    return pairs;
  }

  private track(stream: Duplex): void {
    this.open.add(stream);
    stream.once('close', () => this.open.delete(stream));
  }

  async up(): Promise<void> {
    const server = createServer((req, res) => {
      const upstream = request(
        {
          host: '127.0.0.1',
          port: this.servicePort,
          method: req.method,
          path: req.url,
          headers: Object.fromEntries(this.headerLines(req)),
        },
        (answer) => {
          res.writeHead(answer.statusCode ?? 502, answer.headers);
          answer.pipe(res);
        },
      );
      upstream.on('error', () => res.destroy());
      req.pipe(upstream);
    });
    server.on('connection', (socket: Socket) => this.track(socket));
    server.on('upgrade', (req: IncomingMessage, client: Duplex, head: Buffer) => {
      this.track(client);
      const upstream = connect(this.servicePort, '127.0.0.1', () => {
        const lines = this.headerLines(req).map(([name, value]) => `${name}: ${value}\r\n`);
        upstream.write(`${req.method} ${req.url} HTTP/1.1\r\n${lines.join('')}\r\n`);
        if (head.length > 0) upstream.write(head);
        upstream.pipe(client);
        client.pipe(upstream);
      });
      this.track(upstream);
      upstream.on('error', () => client.destroy());
      client.on('error', () => upstream.destroy());
    });
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(this.port, '127.0.0.1', () => resolve());
    });
    this.server = server;
  }

  /** Drops every connection and refuses new ones, like a service that stopped. */
  async down(): Promise<void> {
    const server = this.server;
    this.server = null;
    for (const stream of this.open) stream.destroy();
    if (server) await new Promise<void>((resolve) => server.close(() => resolve()));
  }
}
