import type { ReactNode } from 'react';
import { StatusBadge } from './StatusBadge.tsx';
import './list-row.css';

/** One row of a list with a side panel: the active row is the one the panel shows. */
export function ListRow({
  title,
  secondLine,
  off = false,
  active = false,
  onPress,
}: {
  title: ReactNode;
  secondLine: ReactNode;
  off?: boolean;
  active?: boolean;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      className={active ? 'list-row list-row-active' : 'list-row'}
      aria-current={active ? 'true' : undefined}
      onClick={onPress}
    >
      <span className="list-row-text">
        <span className="list-row-title">{title}</span>
        <span className="list-row-second">{secondLine}</span>
      </span>
      {off && <StatusBadge label="Off" tone="idle" />}
    </button>
  );
}
