import { useState } from 'react';
import type { ServiceActions } from '../../core/use-service-action.ts';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import type { OpenRecord } from './use-open-record.ts';

export interface RunNow {
  /** The line under the editor after a run was sent; only for the record it was sent for, while it stays open. */
  readonly status: string | null;
  /**
   * Sends the open (saved) event to the bot now. Once the service took it, the line says what the run did (`outcome`
   * of the run it made, as the feed lists it), or `sentText` until that run is listed.
   */
  run: (sentText: string, outcome?: (run: EventRun) => string) => void;
}

interface Sent {
  generation: number;
  text: string;
  outcome: ((run: EventRun) => string) | undefined;
  /** The record's newest run before this one was asked for. */
  before: string | undefined;
}

/** The newest of an event's runs. */
function newest(runs: readonly EventRun[]): EventRun | undefined {
  return runs.reduce<EventRun | undefined>((latest, run) => (latest === undefined || run.createdAt > latest.createdAt ? run : latest), undefined);
}

/** "Run now" of an event screen: POST to the event's run path, then a line that says what happened. */
export function useRunNow(
  open: OpenRecord<unknown> | null,
  { actions, runPath, beforeSend, onRefused, runsOf }: {
    actions: ServiceActions;
    runPath: (id: string) => string;
    beforeSend: () => void;
    /** A refused run still shows the latest runs (a reload, say). */
    onRefused: () => void;
    /** The record's runs as the feed lists them now (the feed is read again after a run). */
    runsOf?: (id: string) => readonly EventRun[];
  },
): RunNow {
  const [sent, setSent] = useState<Sent | null>(null);
  const run = (sentText: string, outcome?: (run: EventRun) => string) => {
    if (!open || open.id === null) return;
    beforeSend();
    setSent(null);
    const { generation, id } = open;
    const before = runsOf ? newest(runsOf(id))?.id : undefined;
    actions.run('run', 'POST', runPath(id), {}).then(
      () => setSent({ generation, text: sentText, outcome, before }),
      () => onRefused(),
    );
  };

  const shown = sent !== null && sent.generation === open?.generation && open.id !== null ? sent : null;
  let status = shown?.text ?? null;
  if (shown?.outcome && runsOf && open?.id) {
    const latest = newest(runsOf(open.id));
    if (latest !== undefined && latest.id !== shown.before) status = shown.outcome(latest);
  }
  return { status, run };
}
