import type { CSSProperties, ReactNode } from 'react';
import './list-with-panel.css';

/**
 * A list with its side panel: side by side from a window width of 1180 px, the panel under the list when
 * narrower, the list alone while no panel is open.
 */
export function ListWithPanel({
  list,
  panel,
  panelWidth = 400,
}: {
  list: ReactNode;
  /** The open panel, or nothing. */
  panel?: ReactNode;
  panelWidth?: number;
}) {
  const open = panel != null && panel !== false;
  const style = { '--side-panel-width': `${panelWidth}px` } as CSSProperties;
  return (
    <div className={open ? 'list-with-panel list-with-panel-open' : 'list-with-panel'} style={style}>
      <div className="list-with-panel-list">{list}</div>
      {open && <div className="list-with-panel-panel">{panel}</div>}
    </div>
  );
}
