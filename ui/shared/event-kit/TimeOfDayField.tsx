import { useState } from 'react';
import { clockText, minutesOfText } from './schedule.ts';

export interface TimeOfDayFieldProps {
  /** Minutes after midnight, 0 to 1,439, as the field shows them. */
  value: number;
  onChange: (minutes: number) => void;
  label: string;
  disabled?: boolean;
}

/**
 * A time of day. The field keeps its own text while the user types: an emptied or partial time reports nothing,
 * so the last value stays (never 00:00), and leaving the field shows the value again.
 */
export function TimeOfDayField({ value, onChange, label, disabled = false }: TimeOfDayFieldProps) {
  const [text, setText] = useState(() => clockText(value));
  const [shownValue, setShownValue] = useState(value);
  if (value !== shownValue) {
    setShownValue(value);
    if (minutesOfText(text) !== value) setText(clockText(value));
  }

  return (
    <input
      className="text-field time-of-day-field"
      type="time"
      aria-label={label}
      value={text}
      disabled={disabled}
      onChange={(event) => {
        const next = event.target.value;
        setText(next);
        const minutes = minutesOfText(next);
        if (minutes !== null) onChange(minutes);
      }}
      onBlur={() => setText(clockText(value))}
    />
  );
}
