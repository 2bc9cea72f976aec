// Start-up of host builds that quit once their first screen has painted (the program's probe
// builds: the sign-in screen; the minimal host: its static page): wall time from spawning the
// process to that report, and the largest process's peak memory (VmHWM of the host and of the
// web view's processes). Runs each executable alternately so machine noise hits all alike.
// The first executable is the baseline the others are compared with.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const runs = Number(process.env.QUILLON_STARTUP_RUNS ?? 15);
// The probe's report that ends a run of the program's builds ("painted": the sign-in screen; "bots": the bots page
// with its rows drawn, when QUILLON_PROBE_SIGN_IN is set); the baseline always ends at its painted page.
const step = process.env.QUILLON_PROBE_STEP ?? 'painted';
const runLimitMs = 60_000;
const executables = process.argv.slice(2);
if (executables.length === 0) {
  console.error('usage: startup_bench.ts BASELINE EXECUTABLE...');
  process.exit(2);
}

/** The process and all its descendants. */
function tree(pid: number): number[] {
  const all = [pid];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const children = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      for (const child of children.split(' ').filter(Boolean)) all.push(...tree(Number(child)));
    }
  } catch {
    // the process is gone
  }
  return all;
}

function peakKb(pid: number): number {
  try {
    return Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

type Sample = { wallMs: number; peakMb: number };

function once(executable: string, report: string): Promise<Sample> {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(executable, [], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, NO_AT_BRIDGE: '1' } });
    const peaks = new Map<number, number>();
    const watch = () => {
      for (const pid of tree(child.pid!)) peaks.set(pid, Math.max(peaks.get(pid) ?? 0, peakKb(pid)));
    };
    const poll = setInterval(watch, 25);
    // A probe that never reports (say, a page whose rows it no longer finds) fails the run instead of hanging it.
    const limit = setTimeout(() => child.kill('SIGKILL'), runLimitMs);
    let stderr = '';
    let wallMs: number | undefined;
    let peakMb = 0;
    child.stderr.on('data', (chunk: Buffer) => {
      stderr += chunk.toString();
      if (wallMs === undefined && new RegExp(`startup-probe: ${report} after [\\d.]+ ms`).test(stderr)) {
        wallMs = Number(process.hrtime.bigint() - started) / 1e6;
        watch();
        peakMb = Math.max(...peaks.values()) / 1024;
        // Measured: a program that signed in may take a while to close (its keyring writes), which is not timed.
        child.kill('SIGTERM');
      }
    });
    child.on('exit', (code) => {
      clearInterval(poll);
      clearTimeout(limit);
      if (wallMs === undefined) reject(new Error(`${executable} did not report "${report}" (exited ${code ?? 'on a signal'}): ${stderr}`));
      else resolve({ wallMs, peakMb });
    });
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

const samples = new Map<string, { wall: number[]; peak: number[] }>(executables.map((e) => [e, { wall: [], peak: [] }]));
for (let i = 0; i < runs + 1; i++) {
  for (const executable of executables) {
    const sample = await once(executable, executable === executables[0] ? 'painted' : step);
    if (i === 0) continue; // first run warms the page cache
    samples.get(executable)!.wall.push(sample.wallMs);
    samples.get(executable)!.peak.push(sample.peakMb);
  }
}
const [baseline] = executables;
const base = { wall: median(samples.get(baseline!)!.wall), peak: median(samples.get(baseline!)!.peak) };
for (const [executable, { wall, peak }] of samples) {
  const time = median(wall);
  const memory = median(peak);
  const ratios =
    executable === baseline ? '(baseline)' : `time ${(time / base.wall).toFixed(2)}x, memory ${(memory / base.peak).toFixed(2)}x the baseline`;
  console.log(
    `${executable}: ${executable === baseline || step === 'painted' ? 'first screen painted' : `probe step "${step}" reached`} after ${time.toFixed(1)} ms (median of ${runs}, min ${Math.min(...wall).toFixed(1)}), ` +
      `largest process peak ${memory.toFixed(1)} MB; ${ratios}`,
  );
}
