import { InlineConfirm } from '../core/blocks/InlineConfirm.tsx';

/** A start that lies ahead, with the way to call it off (which takes the bot off its server, so it asks first). */
export function PendingStartStrip({
  serverName,
  seconds,
  onCancel,
}: {
  serverName: string | null;
  seconds: number;
  onCancel: () => Promise<unknown>;
}) {
  const server = serverName ?? 'its server';
  return (
    <div className="tinted tinted-warn pending-start">
      <span className="pending-start-text">
        Starts on {server} in {seconds}s.
      </span>
      <InlineConfirm
        label="Cancel"
        question={`Cancel the start and take it off ${server}?`}
        // Its failure shows in the page's error banner; the question just ends.
        onConfirm={() => onCancel().catch(() => undefined)}
      />
    </div>
  );
}
