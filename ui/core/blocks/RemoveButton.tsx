import { Trash2 } from 'lucide-react';

/** A bin button; its accessible name is also its tooltip. */
export function RemoveButton({ label, onPress, disabled = false }: { label: string; onPress: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      className="button button-quiet button-icon"
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onPress}
    >
      <Trash2 size={15} aria-hidden="true" />
    </button>
  );
}
