import { useState } from 'react';

/** A start that lies ahead, with the way to call it off. */
export function PendingStartStrip({
  serverName,
  seconds,
  onCancel,
}: {
  serverName: string | null;
  seconds: number;
  onCancel(): Promise<unknown>;
}) {
  const [cancelling, setCancelling] = useState(false);
  return (
    <div className="tinted tinted-warn pending-start">
      <span className="pending-start-text">
        Starts on {serverName ?? 'its server'} in {seconds}s.
      </span>
      <button
        type="button"
        className="button button-secondary"
        disabled={cancelling}
        onClick={() => {
          setCancelling(true);
          // Its failure shows in the page's error banner; the strip only becomes usable again.
          onCancel().catch(() => undefined).finally(() => setCancelling(false));
        }}
      >
        Cancel
      </button>
    </div>
  );
}
