import { X } from 'lucide-react';
import { useId, type ReactNode, type Ref } from 'react';
import './side-panel.css';

/**
 * The detail or form beside a list. A failure of what the panel does shows as the red strip at its top (`error`).
 * It takes the focus through `ref` (a screen moves the keyboard into it when it was opened from the keyboard).
 */
export function SidePanel({
  title,
  onClose,
  error,
  children,
  ref,
}: {
  title: ReactNode;
  onClose: () => void;
  error?: string | null;
  children: ReactNode;
  ref?: Ref<HTMLElement>;
}) {
  const titleId = useId();
  return (
    <section ref={ref} tabIndex={-1} className="panel side-panel" aria-labelledby={titleId}>
      <div className="side-panel-header">
        <h2 id={titleId} className="side-panel-title">
          {title}
        </h2>
        <button type="button" className="button button-quiet button-icon" aria-label="Close" title="Close" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </div>
      {error && (
        <div role="alert" className="side-panel-error">
          {error}
        </div>
      )}
      <div className="side-panel-body">{children}</div>
    </section>
  );
}
