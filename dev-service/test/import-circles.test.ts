import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const SRC = resolve(dirname(fileURLToPath(import.meta.url)), '../src');
/** Static imports and re-exports of a relative module, type-only ones included: a circle of types still ties modules together. */
const RELATIVE_IMPORT = /^\s*(?:import|export)\s[^;]*?\sfrom\s+'(\.{1,2}\/[^']+)'/gm;
const SIDE_EFFECT_IMPORT = /^\s*import\s+'(\.{1,2}\/[^']+)'/gm;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return entry.name.endsWith('.ts') ? [path] : [];
  });
}

/** The relative `.ts` modules a source text imports or re-exports. */
function importTargets(text: string): string[] {
  return [...text.matchAll(RELATIVE_IMPORT), ...text.matchAll(SIDE_EFFECT_IMPORT)].map((match) => match[1] ?? '').filter((target) => target.endsWith('.ts'));
}

/** Every import circle, each as the modules along it, found by a depth-first walk. */
function circles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const found: string[][] = [];
  const visit = (node: string): void => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') found.push([...path.slice(path.indexOf(next)), next]);
      else if (!state.has(next) && graph.has(next)) visit(next);
    }
    path.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

test('the service has no import circles', () => {
  const files = sourceFiles(SRC);
  assert.ok(files.length > 50, 'the service sources were found');
  const graph = new Map(files.map((file) => [relative(SRC, file), importTargets(readFileSync(file, 'utf8')).map((target) => relative(SRC, resolve(dirname(file), target)))]));
  assert.deepEqual(circles(graph).map((circle) => circle.join(' > ')), []);
});

test('the check reads every kind of relative import and finds a circle through them', () => {
  const cases: [text: string, targets: string[]][] = [
    ["import { a } from './a.ts';", ['./a.ts']],
    ["import type { A } from '../store/types.ts';", ['../store/types.ts']],
    ["import {\n  a,\n  type B,\n} from './a.ts';", ['./a.ts']],
    ["export type { A } from './a.ts';", ['./a.ts']],
    ["export * from './a.ts';", ['./a.ts']],
    ["import './side-effect.ts';", ['./side-effect.ts']],
    ["import { readFileSync } from 'node:fs';", []],
    ["const text = \"from './a.ts'\";", []],
  ];
  for (const [text, targets] of cases) assert.deepEqual(importTargets(text), targets, text);
  const graph = new Map([['store.ts', ['store/logs.ts']], ['store/logs.ts', ['store/history.ts']], ['store/history.ts', ['store.ts']], ['lone.ts', []]]);
  assert.deepEqual(circles(graph), [['store.ts', 'store/logs.ts', 'store/history.ts', 'store.ts']]);
  assert.deepEqual(circles(new Map([['a.ts', ['b.ts']], ['b.ts', []]])), []);
});
