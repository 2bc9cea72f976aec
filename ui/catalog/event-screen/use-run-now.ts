import { useState } from 'react';
import type { ServiceActions } from '../../core/use-service-action.ts';
import type { OpenRecord } from './use-open-record.ts';

export interface RunNow {
  /** The line under the editor after a run was sent; only for the record it was sent for, while it stays open. */
  readonly status: string | null;
  /** Sends the open (saved) event to the bot now; `sentText` is the line shown once the service took it. */
  run: (sentText: string) => void;
}

/** "Run now" of an event screen: POST to the event's run path, then a line that says what happens next. */
export function useRunNow(
  open: OpenRecord<unknown> | null,
  { actions, runPath, beforeSend, onRefused }: {
    actions: ServiceActions;
    runPath: (id: string) => string;
    beforeSend: () => void;
    /** A refused run still shows the latest runs (a reload, say). */
    onRefused: () => void;
  },
): RunNow {
  const [status, setStatus] = useState<{ generation: number; text: string } | null>(null);
  const run = (sentText: string) => {
    if (!open || open.id === null) return;
    beforeSend();
    setStatus(null);
    const { generation } = open;
    actions.run('run', 'POST', runPath(open.id), {}).then(
      () => setStatus({ generation, text: sentText }),
      () => onRefused(),
    );
  };
  return { status: status !== null && status.generation === open?.generation ? status.text : null, run };
}
