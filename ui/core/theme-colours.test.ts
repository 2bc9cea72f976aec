import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Every colour comes from the theme's custom properties, so one file changes the look of every screen, including
// the ones written later. The theme file itself is the only place a colour is spelled out.
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const themeFile = 'assets/theme.css';
const literalColour = /#[0-9a-f]{3,8}\b|\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch)\(\s*[\d.]|\b(?:white|black)\b(?!-)/i;

function styleFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return styleFiles(full);
    return entry.name.endsWith('.css') ? [full] : [];
  });
}

/** The lines of a style sheet that spell a colour out, comments aside. */
function literalColourLines(css: string): string[] {
  const withoutComments = css.replace(/\/\*[\s\S]*?\*\//g, '');
  return withoutComments.split('\n').filter((line) => literalColour.test(line));
}

describe('the style sheets', () => {
  it('take every colour from the theme', () => {
    const files = [...styleFiles(path.join(repoRoot, 'ui')), ...styleFiles(path.join(repoRoot, 'assets'))]
      .map((file) => path.relative(repoRoot, file))
      .filter((file) => file !== themeFile && !file.startsWith('assets/ark/'));
    expect(files.length).toBeGreaterThan(10);
    const offenders = files.flatMap((file) =>
      literalColourLines(readFileSync(path.join(repoRoot, file), 'utf8')).map((line) => `${file}: ${line.trim()}`),
    );
    expect(offenders).toEqual([]);
  });

  it.each([
    ['a hex colour', 'color: #fff;', true],
    ['a colour function with numbers', 'background: rgb(28 28 33 / 60%);', true],
    ['a named colour', 'border-color: white;', true],
    ['a tint of a theme channel', 'background: rgb(var(--accent-rgb) / 10%);', false],
    ['a theme colour', 'color: var(--muted);', false],
    ['white-space', 'white-space: nowrap;', false],
  ])('spots %s', (_, line, spotted) => {
    expect(literalColourLines(line).length > 0).toBe(spotted);
  });
});
