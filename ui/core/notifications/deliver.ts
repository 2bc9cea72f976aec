import { callCommand, isInsideHost } from '../host-bridge.ts';
import type { Notice } from './notices.ts';

// Where a notice goes: the host's desktop notification inside the program, the browser's notification outside
// it. A click comes back as `onActivate` with the notice's id.

/** The event the host raises on the page's window when a notification is clicked. */
export const hostEventName = 'quillon-host';

export interface HostEventDetail {
  readonly event: string;
  readonly id?: string;
}

/** Shows the notice; resolves whether it was shown (the user or the desktop may refuse). */
export async function deliverNotice(notice: Notice, onActivate: (id: string) => void): Promise<boolean> {
  if (isInsideHost()) {
    try {
      const reply = await callCommand('notify', { title: notice.title, body: notice.body, id: notice.id });
      return reply !== null && typeof reply === 'object' && 'shown' in reply && reply.shown === true;
    } catch {
      return false;
    }
  }
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return false;
  const shown = new Notification(notice.title, { body: notice.body, tag: notice.id });
  shown.onclick = () => {
    window.focus();
    shown.close();
    onActivate(notice.id);
  };
  return true;
}

/** Listens for clicked host notifications; returns the removal. */
export function onNoticeActivated(listener: (id: string) => void): () => void {
  const handle = (event: Event) => {
    const detail = (event as CustomEvent<HostEventDetail | null>).detail;
    if (detail?.event === 'notification-activated' && typeof detail.id === 'string') listener(detail.id);
  };
  window.addEventListener(hostEventName, handle);
  return () => window.removeEventListener(hostEventName, handle);
}

/** Whether the browser may be asked, and what it answered so far: null inside the host, which needs no asking. */
export function browserPermission(): NotificationPermission | 'unsupported' | null {
  if (isInsideHost()) return null;
  return typeof Notification === 'undefined' ? 'unsupported' : Notification.permission;
}
