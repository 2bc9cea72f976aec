import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Texts from the service and the game reach the page only as text. This keeps the ways of drawing markup out of
// every screen, including the ones written later.
const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const markupSinks = /dangerouslySetInnerHTML|\.innerHTML\s*=|\.outerHTML\s*=|insertAdjacentHTML|document\.write\(/;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

describe('the UI layer', () => {
  it('never turns text into markup', () => {
    const offenders = sourceFiles(uiRoot).filter((file) => markupSinks.test(readFileSync(file, 'utf8')));
    expect(offenders.map((file) => path.relative(uiRoot, file))).toEqual([]);
  });
});
