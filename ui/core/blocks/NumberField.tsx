import { useState, type CSSProperties } from 'react';
import { acceptedNumber, numberText, textDenotes, typedNumber } from './number-text.ts';

export interface NumberFieldProps {
  /** The number, or null for no value. */
  value: number | null;
  onChange: (value: number | null) => void;
  min?: number;
  max?: number;
  /** 1 (whole numbers) unless "any". */
  step?: 1 | 'any';
  /** The accessible name. */
  label: string;
  /** With a placeholder, an emptied field reports no value; without one the last value stays. */
  placeholder?: string;
  /** Full width unless given. */
  width?: CSSProperties['width'];
  disabled?: boolean;
}

const none = Symbol('nothing reported');

/**
 * A number input that keeps the text as typed while reporting a whole, clamped number, and shows the value's own
 * text once the user leaves it.
 */
export function NumberField({
  value,
  onChange,
  min = -Infinity,
  max = Infinity,
  step = 1,
  label,
  placeholder,
  width,
  disabled = false,
}: NumberFieldProps) {
  const [text, setText] = useState(() => numberText(value));
  const [shownValue, setShownValue] = useState(value);
  // The value this field reported last: when the owner hands it back, the typed text stays ("250" while it is 100).
  const [reported, setReported] = useState<number | null | typeof none>(none);

  if (!Object.is(value, shownValue)) {
    // A new value from the owner: follow it unless it is our own report coming back or the text already says it.
    setShownValue(value);
    const echo = reported !== none && Object.is(reported, value);
    setReported(none);
    if (!echo && !textDenotes(text, value)) setText(numberText(value));
  }

  const report = (next: number | null) => {
    setReported(next);
    onChange(next);
  };

  const edit = (next: string) => {
    setText(next);
    if (next.trim() === '') {
      if (placeholder !== undefined) report(null);
      return;
    }
    const typed = typedNumber(next);
    if (typed !== null) report(acceptedNumber(typed, { min, max, step }));
  };

  return (
    <input
      className="number-field"
      type="text"
      inputMode="decimal"
      aria-label={label}
      placeholder={placeholder}
      disabled={disabled}
      style={width === undefined ? undefined : { width }}
      value={text}
      onChange={(event) => edit(event.target.value)}
      onBlur={() => {
        setReported(none);
        setText(numberText(value));
      }}
    />
  );
}
