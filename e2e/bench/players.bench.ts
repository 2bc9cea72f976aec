// Players with the demo's 2,000: the service's answer time for a directory search per prefix, and in headless
// Chromium with the production build, per keystroke, the time from the list's search firing (300 ms after the key)
// to the new page drawn, with the script that drawing took after the answer arrived. Prints median, p95 and worst; it
// is no test and fails only when it cannot measure.
//
//   npm run bench:history               (logs, then players)
//   node --import tsx e2e/bench/players.bench.ts --rounds 5

import { loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import { changed, figures, installProbe, openStack, serviceTimes, timeUpdate, type UpdateTiming } from './history-probe.ts';

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '5' } } });
const rounds = Math.max(1, Number(options.rounds));
const goals = { servicePageMs: 20, scriptMs: 1000 / 60 };
// The screen's wait after the last key (PLAYER_SEARCH_DELAY_MS); the screen module cannot load outside a page.
const PLAYER_SEARCH_DELAY_MS = 300;
const words = ['rexhunter', 'quetzrider', 'alpha pack', 'ember'];

const stack = await openStack('/players', 'on your servers.');
try {
  const { page, service, session } = stack;
  console.log(`Players, 2,000 in the directory, ${rounds} rounds each`);
  const service_: number[] = [];
  for (const word of words) {
    for (let length = 1; length <= word.length; length += 1) {
      const q = encodeURIComponent(word.slice(0, length));
      service_.push(...(await serviceTimes(service.url, session, `/account/players?q=${q}&status=all&page=0`, 1)));
    }
  }
  console.log(figures('service: search page per prefix', service_, goals.servicePageMs));

  await installProbe(page, '/account/players');
  const field = page.getByRole('searchbox', { name: 'Search players' });
  const timings: UpdateTiming[] = [];
  for (let round = 0; round <= rounds; round += 1) {
    const word = words[round % words.length] ?? 'rex';
    await field.fill('');
    await page.waitForTimeout(PLAYER_SEARCH_DELAY_MS + 200);
    for (const letter of word) {
      // A space at the end leaves the trimmed search as it was: no request goes out, and timing it would wait for
      // the list's next poll (20 s).
      if (letter === ' ') {
        await field.press('Space');
        continue;
      }
      const timing = await timeUpdate(page, '.players-table tbody', () => field.press(letter), PLAYER_SEARCH_DELAY_MS);
      if (round > 0) timings.push(timing);
    }
  }
  const drawn = changed(timings);
  console.log(`${timings.length} keystrokes; ${timings.length - drawn.length} of them brought the same page again`);
  console.log(figures('page: search fired to page drawn, every key', timings.map((t) => t.drawnMs)));
  console.log(figures('page: answer to the frame after it, every key', timings.map((t) => t.answerToFrameMs)));
  console.log(figures('page: script after the answer, keys that changed the page', drawn.map((t) => t.scriptMs), goals.scriptMs));
  console.log(`load average at the end: ${loadavg().map((load) => load.toFixed(1)).join(', ')}`);
} finally {
  await stack.close();
}
