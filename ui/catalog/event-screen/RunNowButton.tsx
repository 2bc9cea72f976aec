import { LoaderCircle, Play } from 'lucide-react';
import '../event-screens.css';

export const runNowTexts = {
  runNow: 'Run now',
  saveFirst: 'Save your changes first',
} as const;

/** "Run now" in a saved event's footer (it runs what is saved, so not while there are changes), and when it runs next. */
export function RunNowButton({ changed, running, nextRun, onRun }: {
  changed: boolean;
  running: ReadonlySet<string>;
  /** "Next run in 2 h", while the event as listed is on and has a next run. */
  nextRun: string | null;
  onRun: () => void;
}) {
  const runs = running.has('run');
  return (
    <>
      <button type="button" className="button button-secondary" disabled={running.size > 0 || changed} title={changed ? runNowTexts.saveFirst : undefined} aria-busy={runs || undefined} onClick={onRun}>
        {runs ? <LoaderCircle className="spin" size={14} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
        {runNowTexts.runNow}
      </button>
      {nextRun !== null && <span className="events-muted">{nextRun}</span>}
    </>
  );
}
