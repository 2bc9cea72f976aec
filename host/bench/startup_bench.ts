// Start-up time of host builds that quit once the start document is served: wall time from
// spawning the process to that moment, and the host's own measure from main(). Runs each
// executable alternately so machine noise hits both alike.
import { spawn } from 'node:child_process';

const runs = Number(process.env.QUILLON_STARTUP_RUNS ?? 15);
const executables = process.argv.slice(2);
if (executables.length === 0) {
  console.error('usage: startup_bench.ts EXECUTABLE...');
  process.exit(2);
}

function once(executable: string): Promise<{ wallMs: number; hostMs: number }> {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(executable, [], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, NO_AT_BRIDGE: '1' } });
    let stderr = '';
    let hostMs: number | undefined;
    let wallMs: number | undefined;
    child.stderr.on('data', (chunk: Buffer) => {
      stderr += chunk.toString();
      const match = /startup-probe: start document served after ([\d.]+) ms/.exec(stderr);
      if (match && wallMs === undefined) {
        wallMs = Number(process.hrtime.bigint() - started) / 1e6;
        hostMs = Number(match[1]);
      }
    });
    child.on('exit', (code) => {
      if (wallMs === undefined || hostMs === undefined) reject(new Error(`${executable} exited ${code}: ${stderr}`));
      else resolve({ wallMs, hostMs });
    });
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

const samples = new Map<string, { wall: number[]; host: number[] }>(executables.map((e) => [e, { wall: [], host: [] }]));
for (let i = 0; i < runs + 1; i++) {
  for (const executable of executables) {
    const { wallMs, hostMs } = await once(executable);
    if (i === 0) continue; // first run warms the page cache
    samples.get(executable)!.wall.push(wallMs);
    samples.get(executable)!.host.push(hostMs);
  }
}
for (const [executable, { wall, host }] of samples) {
  console.log(
    `${executable}: median ${median(wall).toFixed(1)} ms wall (min ${Math.min(...wall).toFixed(1)}), ` +
      `${median(host).toFixed(1)} ms from main() to start document served, ${runs} runs`,
  );
}
