// Where a profiled service spent its request thread's time: the functions with the most self time in the largest
// CPU profile of a folder that `node --cpu-prof --cpu-prof-dir` wrote (the main thread's; workers write smaller ones).

import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';

interface ProfileNode {
  readonly id: number;
  readonly callFrame: { readonly functionName: string; readonly url: string; readonly lineNumber: number };
  readonly children?: readonly number[];
}

interface CpuProfile {
  readonly nodes: readonly ProfileNode[];
  readonly samples: readonly number[];
  readonly timeDeltas: readonly number[];
  readonly startTime: number;
  readonly endTime: number;
}

const nameOf = (node: ProfileNode): string => {
  const { functionName, url, lineNumber } = node.callFrame;
  const file = url === '' ? '' : ` ${url.replace(/^.*\/(dev-service|node_modules)\//, '$1/')}:${lineNumber + 1}`;
  return `${functionName || '(anonymous)'}${file}`;
};

export function printHottest(dir: string, count = 25): void {
  const files = readdirSync(dir)
    .filter((name) => name.endsWith('.cpuprofile'))
    .map((name) => path.join(dir, name))
    .sort((a, b) => statSync(b).size - statSync(a).size);
  const file = files[0];
  if (!file) {
    console.log(`no CPU profile in ${dir}`);
    return;
  }
  const profile = JSON.parse(readFileSync(file, 'utf8')) as CpuProfile;
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map<string, number>();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const ms = (profile.timeDeltas[i] ?? 0) / 1000;
    total += ms;
    if (node) self.set(nameOf(node), (self.get(nameOf(node)) ?? 0) + ms);
  });
  const idle = self.get('(idle)') ?? 0;
  console.log(`\nrequest thread (${path.basename(file)}): ${(total / 1000).toFixed(1)} s profiled, ${(idle / 1000).toFixed(1)} s idle; self time:`);
  for (const [name, ms] of [...self].filter(([name]) => name !== '(idle)').sort((a, b) => b[1] - a[1]).slice(0, count)) {
    console.log(`  ${ms.toFixed(0).padStart(7)} ms  ${((100 * ms) / Math.max(1, total - idle)).toFixed(1).padStart(5)}%  ${name}`);
  }
}
