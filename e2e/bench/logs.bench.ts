// Logs with the demo's 100,000 entries: the service's answer time for a page (first pages of several filters, a
// deep page, a search), and in headless Chromium with the production build the time from a filter change (a kind
// chip) to the new page drawn, with the script that drawing took after the answer arrived. Prints median, p95 and
// worst; it is no test and fails only when it cannot measure.
//
//   npm run bench:history               (logs, then players)
//   node --import tsx e2e/bench/logs.bench.ts --rounds 20

import { loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import { changed, figures, installProbe, openStack, serviceTimes, timeUpdate, type UpdateTiming } from './history-probe.ts';

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '15' } } });
const rounds = Math.max(1, Number(options.rounds));
const goals = { servicePageMs: 20, scriptMs: 1000 / 60 };

const stack = await openStack('/logs', 'Newest first.');
try {
  const { page, service, session } = stack;
  console.log(`Logs, 100,000 entries, ${rounds} rounds each`);
  const firstPage = await serviceTimes(service.url, session, '/account/logs?limit=50', rounds);
  const next = ((await (await fetch(`${service.url}/account/logs?limit=50&cursor=`, { headers: { authorization: `Bearer ${session}` } })).json()) as { next: string }).next;
  const paths: [string, string][] = [
    ['service: first page, every kind', '/account/logs?limit=50'],
    ['service: two kinds', '/account/logs?limit=50&types=request%2Cpoints'],
    ['service: one server', '/account/logs?limit=50&serverId=srv_1a7f2c'],
    ['service: one player', '/account/logs?limit=50&player=x%3A2535400000023757'],
    ['service: search "hunter"', '/account/logs?limit=50&q=hunter'],
    ['service: second page', `/account/logs?limit=50&cursor=${encodeURIComponent(next)}`],
  ];
  console.log(figures(paths[0]?.[0] ?? '', firstPage, goals.servicePageMs));
  for (const [label, path] of paths.slice(1)) console.log(figures(label, await serviceTimes(service.url, session, path, rounds), goals.servicePageMs));

  await installProbe(page, '/account/logs');
  const kinds = ['Chat commands', 'Points', 'Supply drops', 'Moderation'];
  const timings: UpdateTiming[] = [];
  for (let i = 0; i <= rounds; i += 1) {
    const chip = page.getByRole('button', { name: new RegExp(`^${kinds[i % kinds.length] ?? ''}`) });
    // Press, wait for the page, release: each press is one filter change.
    for (let press = 0; press < 2; press += 1) {
      const timing = await timeUpdate(page, '.logs-table tbody', async () => {
        await chip.click();
        await page.locator('.logs-table[aria-busy="true"]').waitFor({ state: 'detached' }).catch(() => undefined);
      });
      if (i > 0) timings.push(timing);
      await page.locator('.logs-table tbody tr:not(.skeleton-row)').first().waitFor();
    }
  }
  const drawn = changed(timings);
  console.log(figures('page: filter change to new page drawn', drawn.map((t) => t.drawnMs)));
  console.log(figures('page: script after the answer, per update', drawn.map((t) => t.scriptMs), goals.scriptMs));
  console.log(`${timings.length} updates, ${timings.length - drawn.length} of them left the page as it was; load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
} finally {
  await stack.close();
}
