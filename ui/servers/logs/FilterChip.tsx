import { X } from 'lucide-react';

/**
 * A set filter as a chip drawn pressed, with its small clear button. A group, not a toggle: the clear button is
 * what acts, so the chip itself carries no pressed state.
 */
export function FilterChip({ label, onClear }: { label: string; onClear: () => void }) {
  return (
    <span className="chip chip-set logs-filter-chip" role="group" aria-label={label}>
      <span className="cell-ellipsis">{label}</span>
      <button type="button" className="logs-filter-chip-clear" aria-label={`Clear ${label}`} onClick={onClear}>
        <X size={12} aria-hidden="true" />
      </button>
    </span>
  );
}
