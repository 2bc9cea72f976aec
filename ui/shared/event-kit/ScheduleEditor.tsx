import { useId } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { localMinutes, localOffsetMinutes, utcMinutes, type EventSchedule } from './schedule.ts';
import { TimeOfDayField } from './TimeOfDayField.tsx';
import './schedule-editor.css';

export interface ScheduleEditorProps<R extends EventSchedule> {
  /** A record holding the schedule fields beside its own. */
  record: R;
  onChange: (record: R) => void;
  disabled?: boolean;
}

/**
 * "When it runs": every so many hours, or every day at a local time stored as minutes after midnight UTC. Both
 * values stay in the record whichever rule is chosen.
 */
export function ScheduleEditor<R extends EventSchedule>({ record, onChange, disabled = false }: ScheduleEditorProps<R>) {
  const name = useId();
  const offset = localOffsetMinutes();
  const interval = record.schedule === 'interval';

  return (
    <div className="schedule-editor" role="radiogroup" aria-label="When it runs">
      <div className="schedule-editor-line">
        <label className="schedule-editor-choice">
          <input
            type="radio"
            name={name}
            checked={interval}
            disabled={disabled}
            onChange={() => onChange({ ...record, schedule: 'interval' })}
          />
          Every
        </label>
        <NumberField
          value={record.everyHours}
          onChange={(hours) => {
            if (hours !== null) onChange({ ...record, everyHours: hours });
          }}
          min={1}
          max={168}
          label="Hours between runs"
          width={72}
          disabled={disabled || !interval}
        />
        <span>hours</span>
      </div>
      <div className="schedule-editor-line">
        <label className="schedule-editor-choice">
          <input
            type="radio"
            name={name}
            checked={!interval}
            disabled={disabled}
            onChange={() => onChange({ ...record, schedule: 'daily' })}
          />
          Every day at
        </label>
        <TimeOfDayField
          value={localMinutes(record.dailyAt, offset)}
          onChange={(minutes) => onChange({ ...record, dailyAt: utcMinutes(Math.floor(minutes / 60), minutes % 60, offset) })}
          label="Time of day"
          disabled={disabled || interval}
        />
        <span className="muted">your time</span>
      </div>
    </div>
  );
}
