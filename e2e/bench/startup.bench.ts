// Start-up of the built UI against a static page with the same heading, in headless Chromium: how long after
// navigation the sign-in screen is mounted, and how many bytes the start needs. Each run is a fresh browser, the pages
// taking turns so that all see the same machine load, in two kinds of start: a later start on this computer (the
// browser profile kept from a start that signed in, so local storage is there, but no HTTP cache: the program serves
// its files from memory, never from a cache), and the first start ever (a new profile: creating local storage is
// part of that start). A third page, React alone mounting the same heading, shows how much of the gap is the
// library's own start and how much is ours. Prints figures; it is no test and fails only when it cannot measure.
//
//   npm run bench:startup                 12 runs of each page
//   npm run bench:startup -- --runs 20

import { cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import { cpus, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { brotliCompressSync, constants as zlib } from 'node:zlib';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { deviceIdStorageKey } from '../../ui/core/device-id.ts';
import { startScreenId } from '../../ui/core/start-screen.ts';
import { buildUi, chromiumOptions, repoRoot } from '../browser/harness.ts';
import { tailLine } from './tails.ts';

const { values: options } = parseArgs({ options: { runs: { type: 'string', default: '12' } } });
const runs = Math.max(10, Number(options.runs));
const heading = 'Sign in';
const goals = { startChunkKb: 100, afterStaticMs: 50, afterFormMs: 30 };

// The static page: the sign-in heading and nothing to run.
const staticPage = `<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>Static</title></head>
<body><main><h1>${heading}</h1></main></body></html>`;

// Injected before any page script: notes when the heading is first in the document (parsed or mounted), the first
// frame painted after that, and when the program has taken over (the start document's drawn form replaced by the
// working one; at once for pages without a drawn form).
const probe = `(() => {
  const seen = () => [...document.querySelectorAll('h1')].some((h) => h.textContent === ${JSON.stringify(heading)});
  const drawnForm = () => document.getElementById(${JSON.stringify(startScreenId)});
  const observer = new MutationObserver(() => {
    if (window.__mounted === undefined && seen()) {
      window.__mounted = performance.now();
      requestAnimationFrame(() => setTimeout(() => (window.__painted = performance.now()), 0));
    }
    if (window.__mounted !== undefined && !drawnForm()) {
      window.__ready = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true });
})();`;

/** React and nothing else, mounting the same heading: the floor for any start-up that draws with React. */
async function buildReactAlone(): Promise<{ dir: string; remove(): Promise<void> }> {
  const source = await mkdtemp(path.join(tmpdir(), 'quillon-react-alone-'));
  const dir = await mkdtemp(path.join(tmpdir(), 'quillon-react-alone-dist-'));
  const modules = path.join(repoRoot, 'node_modules');
  await writeFile(
    path.join(source, 'index.html'),
    '<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>React</title>' +
      '<script type="module" src="./main.js"></script></head><body><div id="root"></div></body></html>',
  );
  await writeFile(
    path.join(source, 'main.js'),
    `import { createElement } from '${modules}/react/index.js';
import { createRoot } from '${modules}/react-dom/client.js';
createRoot(document.getElementById('root')).render(createElement('main', null, createElement('h1', null, ${JSON.stringify(heading)})));`,
  );
  await build({ configFile: false, root: source, base: '/react/', logLevel: 'warn', build: { outDir: dir, emptyOutDir: true } });
  await rm(source, { recursive: true, force: true });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
};

/**
 * Serves the built UI at /, React alone under /react/, the static page at /static.html and, at /static-form.html, the
 * start document without its scripts: the floor for painting the drawn form itself, which is more than a heading.
 */
async function serve(uiDir: string, reactDir: string): Promise<{ server: Server; url: string }> {
  const staticForm = (await readFile(path.join(uiDir, 'index.html'), 'utf8')).replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, '');
  const server = createServer((req, res) => {
    let pathname = new URL(req.url ?? '/', 'http://x').pathname;
    if (pathname === '/static.html' || pathname === '/static-form.html') {
      res.writeHead(200, { 'content-type': types['.html'] });
      res.end(pathname === '/static.html' ? staticPage : staticForm);
      return;
    }
    let dir = uiDir;
    if (pathname.startsWith('/react/')) {
      dir = reactDir;
      pathname = pathname.slice('/react'.length);
    }
    const file = path.join(dir, pathname === '/' ? 'index.html' : pathname);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    readFile(file).then(
      (body) => {
        res.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
        res.end(body);
      },
      () => res.writeHead(404).end(),
    );
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      resolve({ server, url: `http://127.0.0.1:${port}` });
    }),
  );
}

interface Samples {
  app: Run[];
  plain: Run[];
  form: Run[];
  react: Run[];
}

interface Run {
  mounted: number;
  painted: number;
  ready: number;
}

/**
 * The profile a later start finds: the program started once, took over and a sign-in left the device id in local
 * storage; the HTTP caches are removed, since the program never loads its files from one.
 */
async function keptProfile(url: string): Promise<{ dir: string; remove(): Promise<void> }> {
  const dir = await mkdtemp(path.join(tmpdir(), 'quillon-bench-kept-'));
  const context = await chromium.launchPersistentContext(dir, chromiumOptions);
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(url);
    await page.waitForFunction((id) => document.getElementById(id) === null, startScreenId);
    await page.evaluate((key) => localStorage.setItem(key, 'd-bench'), deviceIdStorageKey);
  } finally {
    await context.close();
  }
  for (const cache of ['Cache', 'Code Cache', 'GPUCache']) await rm(path.join(dir, 'Default', cache), { recursive: true, force: true });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

/** One start: a fresh browser on a new profile or on a copy of `profile`, one navigation, the probe's times. */
async function measure(url: string, profile?: string): Promise<Run> {
  // The static form is never taken over: only its paint is measured.
  const takesOver = !url.endsWith('/static-form.html');
  const dir = await mkdtemp(path.join(tmpdir(), 'quillon-bench-'));
  if (profile) await cp(profile, dir, { recursive: true });
  const context = await chromium.launchPersistentContext(dir, chromiumOptions);
  try {
    await context.addInitScript(probe);
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(url);
    await page.waitForFunction((ready) => {
      const times = window as { __painted?: number; __ready?: number };
      return typeof times.__painted === 'number' && (!ready || typeof times.__ready === 'number');
    }, takesOver);
    return await page.evaluate(() => {
      const times = window as unknown as { __mounted: number; __painted: number; __ready: number };
      return { mounted: times.__mounted, painted: times.__painted, ready: times.__ready };
    });
  } finally {
    await context.close();
    await rm(dir, { recursive: true, force: true });
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

const brotli = (body: Buffer) =>
  brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: zlib.BROTLI_MAX_QUALITY } }).length;
const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;

const sum = (list: { brotli: number }[]) => list.reduce((total, row) => total + row.brotli, 0);

async function sizes(dir: string) {
  const html = await readFile(path.join(dir, 'index.html'), 'utf8');
  // What the start document loads: the files its tags name (a disabled link names a sheet written into the document,
  // which is not fetched), and the chunks its entry imports once the form has been drawn (the program).
  const named = [...html.matchAll(/<(?:script|link)\b[^>]*>/g)]
    .map((match) => match[0])
    .filter((tag) => !/\sdisabled\b/.test(tag))
    .flatMap((tag) => [...tag.matchAll(/(?:src|href)="\/([^"]+)"/g)].map((match) => match[1]!));
  const entries = named.filter((file) => file.endsWith('.js'));
  const imported = await Promise.all(
    entries.map(async (file) => [...(await readFile(path.join(dir, file), 'utf8')).matchAll(/"(assets\/[^"]+\.js)"/g)].map((match) => match[1]!)),
  );
  const start = new Set([...named, ...imported.flat()]);
  const files = (await readdir(dir, { recursive: true, withFileTypes: true }))
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.parentPath, entry.name)));
  const rows = await Promise.all(
    files.map(async (file) => {
      const body = await readFile(path.join(dir, file));
      return { file, raw: body.length, brotli: brotli(body), start: file === 'index.html' || start.has(file) };
    }),
  );
  rows.sort((a, b) => b.brotli - a.brotli);
  const startScripts = rows.filter((row) => row.start && row.file.endsWith('.js'));
  return { rows, startScripts, start: sum(rows.filter((row) => row.start)), all: sum(rows) };
}

const ui = await buildUi('http://127.0.0.1:8080');
const reactAlone = await buildReactAlone();
const { server, url } = await serve(ui.dir, reactAlone.dir);
try {
  const figures = await sizes(ui.dir);
  console.log('Files of the build (brotli, quality 11):');
  for (const row of figures.rows) {
    console.log(`  ${row.start ? 'start' : '     '}  ${kb(row.brotli).padStart(9)}  ${kb(row.raw).padStart(9)} raw  ${row.file}`);
  }
  if (figures.startScripts.length === 0) throw new Error('the start document names no script');

  const kept = await keptProfile(`${url}/`);
  // One unmeasured start of each, so that the first measured run does not pay for the machine's own warm-up.
  await measure(`${url}/static.html`);
  await measure(`${url}/`, kept.dir);
  const starts = { later: kept.dir, first: undefined } as const;
  const samples = Object.fromEntries(
    Object.keys(starts).map((kind) => [kind, { app: [] as Run[], plain: [] as Run[], form: [] as Run[], react: [] as Run[] }]),
  ) as Record<keyof typeof starts, Samples>;
  for (let i = 0; i < runs; i++) {
    for (const [kind, profile] of Object.entries(starts) as [keyof typeof starts, string | undefined][]) {
      samples[kind].plain.push(await measure(`${url}/static.html`, profile));
      samples[kind].app.push(await measure(`${url}/`, profile));
      samples[kind].form.push(await measure(`${url}/static-form.html`, profile));
      samples[kind].react.push(await measure(`${url}/react/`, profile));
    }
    process.stdout.write(`\rruns: ${i + 1}/${runs}`);
  }
  process.stdout.write('\n');
  await kept.remove();

  const figure = (list: Run[], key: keyof Run) => median(list.map((run) => run[key]));
  const report = ({ app, plain, form, react }: Samples) => {
    const compare = (label: string, key: keyof Run) => {
      const ui = figure(app, key);
      const base = figure(plain, key);
      return `  ${label}: UI ${ui.toFixed(1)}, static page ${base.toFixed(1)}: +${(ui - base).toFixed(1)} ms, ${(ui / base).toFixed(2)}x`;
    };
    const reactReady = figure(react, 'ready');
    return {
      painted: figure(app, 'painted') - figure(plain, 'painted'),
      lines: [
        compare('heading in the document', 'mounted'),
        `${compare('sign-in painted (first frame after it)', 'painted')} (goal: at most +${goals.afterStaticMs} ms)`,
        `  the same form as a static page (the start document without its scripts): painted ${figure(form, 'painted').toFixed(1)}, ` +
          `+${(figure(form, 'painted') - figure(plain, 'painted')).toFixed(1)} ms after the static page`,
        // Each start beside the scriptless form's start of the same round, which ran right after it.
        `  ${tailLine('sign-in painted after the scriptless form, per round', app.map((run, i) => run.painted - (form[i]?.painted ?? NaN)), { atMost: goals.afterFormMs })}`,
        compare('program took over (the form works)', 'ready'),
        `  React alone mounting the same heading: ${reactReady.toFixed(1)}, +${(reactReady - figure(plain, 'ready')).toFixed(1)} ms ` +
          `after the static page; the program takes over +${(figure(app, 'ready') - reactReady).toFixed(1)} ms after React alone`,
      ],
    };
  };
  const later = report(samples.later);
  const first = report(samples.first);
  const startKb = sum(figures.startScripts) / 1024;
  const lines = [
    `Start-up, medians of ${runs} starts each (ms after navigation; ${cpus().length} CPUs, ` +
      `load average ${loadavg()[0]!.toFixed(1)} at the end).`,
    'A later start on this computer (profile kept, no HTTP cache):',
    ...later.lines,
    'The first start ever (new profile):',
    ...first.lines,
    `Start scripts ${figures.startScripts.map((row) => `${row.file} ${kb(row.brotli)}`).join(', ')}: ${startKb.toFixed(1)} KB ` +
      `brotli (goal: at most ${goals.startChunkKb} KB); everything the start loads (the document included): ${kb(figures.start)}; ` +
      `whole build: ${kb(figures.all)}`,
    `Verdict: start scripts ${startKb <= goals.startChunkKb ? 'within' : 'OVER'} their goal; sign-in painted ` +
      `${later.painted <= goals.afterStaticMs ? 'within' : 'OVER'} its goal at a later start, ` +
      `${first.painted <= goals.afterStaticMs ? 'within' : 'OVER'} it at the first start.`,
  ];
  console.log(lines.join('\n'));
} finally {
  server.close();
  await ui.remove();
  await reactAlone.remove();
}
