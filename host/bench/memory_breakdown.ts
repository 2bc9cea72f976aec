// Where a process's resident memory lies, from /proc/PID/smaps: the figures the start-up benchmark prints beside
// each peak, so that a difference between the program and the floor can be told apart as the page's own memory
// (anonymous: the script heap, WebKit's and JavaScriptCore's allocations), code the JIT wrote, or library code
// that the page's work paged in (clean file pages, shared with every other WebKit process).
import { readFileSync } from 'node:fs';

export const memoryGroups = [
  'anonymous',
  'JIT code',
  'WebKit library',
  'JavaScriptCore library',
  'ICU',
  'Mesa and LLVM',
  'other libraries',
  'fonts',
  'other',
] as const;
export type MemoryGroup = (typeof memoryGroups)[number];

/** The group of one mapping, by its name and permissions as smaps writes them. */
export function groupOf(name: string, permissions: string): MemoryGroup {
  if (name === '' || name === '[heap]' || name.startsWith('[anon')) return permissions.includes('x') ? 'JIT code' : 'anonymous';
  const file = name.slice(name.lastIndexOf('/') + 1);
  if (file.startsWith('libwebkit2gtk')) return 'WebKit library';
  if (file.startsWith('libjavascriptcoregtk')) return 'JavaScriptCore library';
  if (file.startsWith('libicu')) return 'ICU';
  if (file.startsWith('libLLVM') || file.includes('_dri.so') || file.startsWith('libgallium')) return 'Mesa and LLVM';
  if (/\.(ttf|otf|ttc|pcf|woff2?)$/i.test(file)) return 'fonts';
  if (file.includes('.so')) return 'other libraries';
  return 'other';
}

/** Resident kB per group; empty when the process is gone. */
export function memoryBreakdown(pid: number): Map<MemoryGroup, number> {
  const sums = new Map<MemoryGroup, number>();
  let text: string;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return sums;
  }
  let group: MemoryGroup = 'other';
  for (const line of text.split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      group = groupOf(mapping[2]?.trim() ?? '', mapping[1] ?? '');
      continue;
    }
    const rss = /^Rss:\s+(\d+) kB/.exec(line);
    if (rss) sums.set(group, (sums.get(group) ?? 0) + Number(rss[1]));
  }
  return sums;
}
