import { Switch } from '../../core/blocks/Switch.tsx';
import { scheduleSummary, type EventSchedule } from '../../shared/event-kit/schedule.ts';
import '../event-screens.css';

/** Whether an event runs on its schedule, with the schedule in words while it does. */
export function ScheduleSwitch({ event, disabled, onChange }: { event: EventSchedule & { enabled: boolean }; disabled: boolean; onChange: (enabled: boolean) => void }) {
  return (
    <span className="events-switch">
      <Switch checked={event.enabled} label="Runs on its schedule" disabled={disabled} onChange={onChange} />
      <span>{event.enabled ? `On: ${scheduleSummary(event).toLowerCase()}` : 'Off: only runs when you press Run now'}</span>
    </span>
  );
}
