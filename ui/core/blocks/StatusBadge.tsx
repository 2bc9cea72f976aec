import type { Tone } from '../tone.ts';
import './status-badge.css';

/** A state in its tone's colours; takes a `bot status` as it is (`<StatusBadge {...status} />`). */
export function StatusBadge({ label, tone }: { label: string; tone: Tone }) {
  return (
    <span className={`badge badge-${tone}`}>
      <span className="badge-dot" aria-hidden="true" />
      {label}
    </span>
  );
}
