// Start-up of host builds that quit once their first screen has painted (the program's probe
// builds: the sign-in screen; the minimal host: its static page): wall time from spawning the
// process to that report, and the largest process's peak memory (VmHWM of the host and of the
// web view's processes). Runs each executable alternately so machine noise hits all alike.
// The first executable is the baseline the others are compared with.
// To see where a probe build's start goes, run it once with QUILLON_STARTUP_TRACE=1: it prints each step of its
// start and the page's own timings (document received, first contentful paint, the form's two frames) in
// milliseconds since main().
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { type MemoryGroup, memoryBreakdown, memoryGroups } from './memory_breakdown.ts';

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

type Sample = { wallMs: number; peakMb: number; resident: Map<MemoryGroup, number> };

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
    let resident = new Map<MemoryGroup, number>();
    child.stderr.on('data', (chunk: Buffer) => {
      stderr += chunk.toString();
      if (wallMs === undefined && new RegExp(`startup-probe: ${report} after [\\d.]+ ms`).test(stderr)) {
        wallMs = Number(process.hrtime.bigint() - started) / 1e6;
        watch();
        peakMb = Math.max(...peaks.values()) / 1024;
        const largest = [...peaks].reduce((a, b) => (b[1] > a[1] ? b : a))[0];
        resident = memoryBreakdown(largest);
        // Measured: a program that signed in may take a while to close (its keyring writes), which is not timed.
        child.kill('SIGTERM');
      }
    });
    child.on('exit', (code) => {
      clearInterval(poll);
      clearTimeout(limit);
      if (wallMs === undefined) reject(new Error(`${executable} did not report "${report}" (exited ${code ?? 'on a signal'}): ${stderr}`));
      else resolve({ wallMs, peakMb, resident });
    });
  });
}

/** The middle value; of an even count, the mean of the middle two. */
function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[middle] ?? NaN) : ((sorted[middle - 1] ?? NaN) + (sorted[middle] ?? NaN)) / 2;
}

/** min, median and max, then every run in the order it ran. */
function spread(values: readonly number[], unit: string): string {
  const list = values.map((value) => value.toFixed(0)).join(' ');
  return `min ${Math.min(...values).toFixed(1)}, median ${median(values).toFixed(1)}, max ${Math.max(...values).toFixed(1)} ${unit} [${list}]`;
}

// A time ratio says something only when the floor's own runs agree: the floor's middle half of runs must lie within
// this share of its median, or the ratio is left out.
const steadyFloorShare = 0.1;

/** The middle half's width as a share of the median. */
function relativeSpread(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p: number) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))] ?? NaN;
  return (at(0.75) - at(0.25)) / median(values);
}

type Series = { wall: number[]; peak: number[]; resident: Map<MemoryGroup, number>[] };
const samples = new Map<string, Series>(executables.map((e) => [e, { wall: [], peak: [], resident: [] }]));
for (let i = 0; i < runs + 1; i++) {
  for (const executable of executables) {
    const sample = await once(executable, executable === executables[0] ? 'painted' : step);
    if (i === 0) continue; // first run warms the page cache
    samples.get(executable)!.wall.push(sample.wallMs);
    samples.get(executable)!.peak.push(sample.peakMb);
    samples.get(executable)!.resident.push(sample.resident);
  }
}
const [baseline] = executables;
const floor = samples.get(baseline!)!;
const base = { wall: median(floor.wall), peak: median(floor.peak) };
const floorSpread = relativeSpread(floor.wall);
for (const [executable, { wall, peak, resident }] of samples) {
  const what = executable === baseline || step === 'painted' ? 'first screen painted' : `probe step "${step}" reached`;
  console.log(`${executable}: ${runs} runs`);
  console.log(`  ${what}: ${spread(wall, 'ms')}`);
  console.log(`  largest process peak: ${spread(peak, 'MB')}`);
  const groups = memoryGroups.map((group) => `${group} ${(median(resident.map((r) => r.get(group) ?? 0)) / 1024).toFixed(1)}`);
  console.log(`  its resident memory at the report (medians, MB): ${groups.join(', ')}`);
  if (executable === baseline) {
    console.log(`  (the floor; its middle half of times spans ${(floorSpread * 100).toFixed(0)}% of its median)`);
    continue;
  }
  const time =
    floorSpread <= steadyFloorShare
      ? `time ${(median(wall) / base.wall).toFixed(2)}x`
      : `time not compared (the floor's runs spread over ${(floorSpread * 100).toFixed(0)}% of its median, more than ${steadyFloorShare * 100}%)`;
  console.log(`  against the floor (medians): memory ${(median(peak) / base.peak).toFixed(2)}x, ${time}`);
}
console.log(`load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
