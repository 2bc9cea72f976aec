import { Bell } from 'lucide-react';
import { lazy, Suspense, useState } from 'react';
import { createPortal } from 'react-dom';

// Both are their own chunks: the start keeps only the bell.
const FleetNotifier = lazy(() => import('./FleetNotifier.tsx').then((module) => ({ default: module.FleetNotifier })));
const AttentionNotifier = lazy(() => import('./AttentionNotifier.tsx').then((module) => ({ default: module.AttentionNotifier })));
const NotificationSettingsDialog = lazy(() =>
  import('./NotificationSettingsDialog.tsx').then((module) => ({ default: module.NotificationSettingsDialog })),
);

/** The frame's bell, which opens this device's notification settings, and the watcher that notifies. */
export function NotificationCorner({ operator }: { operator: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="button button-quiet button-icon frame-bell" aria-label="Notifications" title="Notifications" onClick={() => setOpen(true)}>
        <Bell size={15} aria-hidden="true" />
      </button>
      <Suspense fallback={null}>
        {operator ? <FleetNotifier /> : <AttentionNotifier />}
        {/* Over the whole page, not inside the product line whose type it would take on. */}
        {open && createPortal(<NotificationSettingsDialog operator={operator} onClose={() => setOpen(false)} />, document.body)}
      </Suspense>
    </>
  );
}
