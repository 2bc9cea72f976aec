import { X } from 'lucide-react';

/** A set filter as a pressed chip with its small clear button. */
export function FilterChip({ label, onClear }: { label: string; onClear: () => void }) {
  return (
    <span className="chip logs-filter-chip" aria-pressed="true" role="group" aria-label={label}>
      <span className="cell-ellipsis">{label}</span>
      <button type="button" className="logs-filter-chip-clear" aria-label={`Clear ${label}`} onClick={onClear}>
        <X size={12} aria-hidden="true" />
      </button>
    </span>
  );
}
