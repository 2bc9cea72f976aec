import { useEffect, useState, useSyncExternalStore } from 'react';
import { navigate } from '../hash-router.ts';
import { useServiceData } from '../use-service-data.ts';
import { deliverNotice, onNoticeActivated } from './deliver.ts';
import { fleetNoticeAddress, fleetNotices, FleetTracker, type FleetBot } from './fleet-tracker.ts';
import { inQuietHours, notificationSettings, subscribeNotificationSettings } from './notification-settings.ts';

/** How often the fleet is looked at while its notifications are on (the operator board's own pace). */
export const FLEET_POLL_MS = 15_000;

/** Operators: watches the whole fleet while its notifications are switched on. Draws nothing. */
export function FleetNotifier() {
  const settings = useSyncExternalStore(subscribeNotificationSettings, notificationSettings);
  const fleet = useServiceData<FleetBot[]>(settings.fleet ? '/admin/instances' : null, { pollMs: FLEET_POLL_MS });
  // A new watch each time it is switched on: what is wrong then is the starting point.
  const [tracker, setTracker] = useState(() => ({ on: settings.fleet, watch: new FleetTracker() }));
  if (tracker.on !== settings.fleet) setTracker({ on: settings.fleet, watch: new FleetTracker() });

  const bots = fleet.data;
  useEffect(() => {
    if (!tracker.on || !Array.isArray(bots)) return;
    // Looking again at the same list (after a settings change) finds nothing new.
    const incidents = tracker.watch.observe(bots);
    if (incidents.length === 0 || inQuietHours(settings, new Date())) return;
    for (const notice of fleetNotices(incidents)) void deliverNotice(notice, (id) => navigate(fleetNoticeAddress(id)));
  }, [tracker, bots, settings]);

  useEffect(() => onNoticeActivated((id) => navigate(fleetNoticeAddress(id))), []);
  return null;
}
