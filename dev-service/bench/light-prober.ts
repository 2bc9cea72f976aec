// The light request's own timer: a worker thread with its own event loop and its own socket, so the time it measures
// is the service's answer, not the wait of a load generator busy with hundreds of other answers.

import { Worker } from 'node:worker_threads';

export interface LightSample {
  readonly phase: string;
  readonly ms: number;
  /** The status, or the error's code when the request failed. */
  readonly outcome: number | string;
}

// Plain JavaScript, so the worker needs no TypeScript loader.
const PROBER = `
const { parentPort, workerData } = require('node:worker_threads');
const { Agent, request } = require('node:http');
const { url, session, everyMs } = workerData;
const agent = new Agent({ keepAlive: true, maxSockets: 1 });
let phase = null;
parentPort.on('message', (message) => { phase = message.phase; });
const once = () => new Promise((resolve) => {
  const started = performance.now();
  const req = request(url, { agent, headers: { authorization: 'Bearer ' + session } }, (res) => {
    res.resume();
    res.on('end', () => resolve({ ms: performance.now() - started, outcome: res.statusCode }));
    res.on('error', (error) => resolve({ ms: performance.now() - started, outcome: error.code || error.message }));
  });
  req.on('error', (error) => resolve({ ms: performance.now() - started, outcome: error.code || error.message }));
  req.end();
});
(async () => {
  for (;;) {
    if (phase === 'stop') break;
    if (phase === null) { await new Promise((r) => setTimeout(r, everyMs)); continue; }
    const now = phase;
    const { ms, outcome } = await once();
    parentPort.postMessage({ phase: now, ms, outcome });
    await new Promise((r) => setTimeout(r, everyMs));
  }
  agent.destroy();
  // The port's listener would keep the thread alive.
  parentPort.close();
})();
`;

/** Sends the light request every `everyMs` while a phase is set; each answer arrives as a sample. */
export class LightProber {
  private readonly worker: Worker;

  constructor(url: string, session: string, everyMs: number, onSample: (sample: LightSample) => void) {
    this.worker = new Worker(PROBER, { eval: true, workerData: { url, session, everyMs } });
    this.worker.on('message', onSample);
  }

  /** Samples from now on belong to `phase`. */
  phase(phase: string): void {
    this.worker.postMessage({ phase });
  }

  async stop(): Promise<void> {
    this.worker.postMessage({ phase: 'stop' });
    await new Promise((resolve) => this.worker.once('exit', resolve));
  }
}
