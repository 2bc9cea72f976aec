import { renameSync } from 'node:fs';
import type { Clock } from '../clock.ts';
import { CLOCK_OFFSET_SETTING } from '../routes/test-control.ts';
import type { Store } from '../store.ts';
import { applyState } from './saved-state.ts';
import { readStateFile } from './state-file.ts';

/** What a state file is renamed to once it has been taken over, so it is read only once (and kept). */
export function migratedName(file: string): string {
  return `${file}.migrated`;
}

/**
 * Takes over the earlier JSON state file once: its sessions, the users' and accounts' on/off states and plan ends,
 * and how far test mode had moved the clock. The file is then renamed (see `migratedName`). A missing file is
 * fine; an unusable one is reported and left where it is; a session that does not pass the checks is skipped.
 */
export function importStateFile(store: Store, clock: Clock, file: string, report: (line: string) => void): number {
  const read = readStateFile(file);
  if (read.kind === 'missing') return 0;
  if (read.kind === 'unusable') {
    report(`dev-service: the state file ${file} was not taken over (${read.reason}); it was left as it is.`);
    return 0;
  }
  for (const reason of read.skipped) report(`dev-service: skipped a session of ${file}: ${reason}.`);
  const restored = store.transaction(() => {
    const extra = read.state.clockOffsetMs - clock.offset();
    if (extra > 0) {
      clock.advance(extra);
      store.saveSetting(CLOCK_OFFSET_SETTING, String(clock.offset()));
    }
    return applyState(store, read.state);
  });
  renameSync(file, migratedName(file));
  report(`dev-service: took over ${restored} session${restored === 1 ? '' : 's'} from ${file} (renamed to ${migratedName(file)}).`);
  return restored;
}
