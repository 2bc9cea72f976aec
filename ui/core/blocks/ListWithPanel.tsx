import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import './list-with-panel.css';

/** The window width from which list and panel stand side by side. */
export const sideBySideQuery = '(min-width: 1180px)';

/**
 * A list with its side panel: side by side from a window width of 1180 px (the panel then stays in view while the
 * list scrolls), the panel under the list when narrower (its top scrolled into view when it opens or shows another
 * record, and the focus moved into it unless already there, so keyboard and screen reader follow), the list alone
 * while no panel is open.
 */
export function ListWithPanel({
  list,
  panel,
  panelKey,
  panelWidth = 400,
}: {
  list: ReactNode;
  /** The open panel, or nothing. */
  panel?: ReactNode;
  /** What the panel shows (the selected row's id); a new one below the list is scrolled into view. */
  panelKey?: string | number | null;
  panelWidth?: number;
}) {
  const open = panel != null && panel !== false;
  const style = { '--side-panel-width': `${panelWidth}px` } as CSSProperties;
  const panelBox = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const box = panelBox.current;
    if (!open || !box || typeof box.scrollIntoView !== 'function') return;
    if (typeof window.matchMedia === 'function' && window.matchMedia(sideBySideQuery).matches) return;
    box.scrollIntoView({ block: 'start' });
    // A form that put the focus on its first field keeps it.
    if (box.contains(document.activeElement)) return;
    box.querySelector<HTMLElement>('[tabindex="-1"]')?.focus({ preventScroll: true });
  }, [open, panelKey]);
  return (
    <div className={open ? 'list-with-panel list-with-panel-open' : 'list-with-panel'} style={style}>
      <div className="list-with-panel-list">{list}</div>
      {open && (
        <div ref={panelBox} className="list-with-panel-panel">
          {panel}
        </div>
      )}
    </div>
  );
}
