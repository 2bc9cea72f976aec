import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { botsInScope } from '../frame/bots-entry.ts';
import { navigate } from '../hash-router.ts';
import { useLiveFollower, useLiveOverview, type LiveContextValue } from '../live-context.ts';
import { useAccess } from '../use-access.ts';
import { AttentionTracker, type Incident } from './attention-tracker.ts';
import { deliverNotice, onNoticeActivated } from './deliver.ts';
import { inQuietHours, notificationSettings, subscribeNotificationSettings } from './notification-settings.ts';
import { noticeAddress, noticesFor } from './notices.ts';
import { BackgroundTitle } from './background-title.ts';

/** Incidents this close together are told as one batch, so a PC going down gives one summary. */
export const BATCH_MS = 1_500;

/**
 * Watches the signed-in user's bots (on their servers) and tells the desktop when one comes to need attention; the
 * window's title carries how many need it while the window is in the background. Draws nothing.
 */
export function AttentionNotifier() {
  const access = useAccess();
  const { bots, servers } = useLiveOverview();
  const settings = useSyncExternalStore(subscribeNotificationSettings, notificationSettings);
  const [tracker] = useState(() => new AttentionTracker());
  const [title] = useState(() => new BackgroundTitle());
  useEffect(() => title.attach(), [title]);
  const scoped = useMemo(() => botsInScope(bots, access.serverIds), [bots, access.serverIds]);
  const latest = useRef({ settings, servers });
  useEffect(() => {
    latest.current = { settings, servers };
  });

  const batch = useRef<Incident[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  // Follows every live change as it arrives without drawing: the tracker looks only at the bots that changed.
  const follow = useCallback(
    ({ live: { ready, instances } }: LiveContextValue) => {
      if (access.operator || scoped === null || !ready) return;
      const incidents = tracker.observe(scoped, instances);
      title.show(latest.current.settings.enabled ? tracker.attention : 0);
      if (incidents.length === 0) return;
      batch.current.push(...incidents);
      timer.current ??= setTimeout(() => {
        timer.current = null;
        const due = batch.current;
        batch.current = [];
        const { settings: now, servers: named } = latest.current;
        // Off or quiet: the incidents are still counted as told, so nothing old arrives later.
        if (!now.enabled || inQuietHours(now, new Date())) return;
        const names = new Map((named ?? []).map((server) => [server.id, server.name]));
        for (const notice of noticesFor(due, now, (id) => names.get(id))) void deliverNotice(notice, (id) => navigate(noticeAddress(id)));
      }, BATCH_MS);
    },
    [access.operator, scoped, tracker, title],
  );
  useLiveFollower(follow);

  useEffect(() => onNoticeActivated((id) => navigate(noticeAddress(id))), []);
  useEffect(() => title.show(settings.enabled ? tracker.attention : 0), [settings.enabled, tracker, title]);
  return null;
}
