import { useState } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { durationUnits, switchedSeconds, typedSeconds, unitAfterChange, unitFor } from './duration.ts';
import './duration-field.css';

export interface DurationFieldProps {
  /** Whole seconds. */
  value: number;
  onChange: (seconds: number) => void;
  /** In seconds. */
  max: number;
  label: string;
  disabled?: boolean;
}

/**
 * A length of time as a number and a unit; reports seconds, never more than the maximum. An emptied number keeps
 * the value. Keeps only its unit, which follows the value when the value no longer fits it.
 */
export function DurationField({ value, onChange, max, label, disabled = false }: DurationFieldProps) {
  const [unit, setUnit] = useState(() => unitFor(value));
  const [unitOf, setUnitOf] = useState(value);
  let shownUnit = unit;
  if (value !== unitOf) {
    shownUnit = unitAfterChange(value, unit);
    setUnitOf(value);
    if (shownUnit !== unit) setUnit(shownUnit);
  }

  return (
    <span className="duration-field">
      <NumberField
        value={value / shownUnit}
        onChange={(amount) => {
          if (amount !== null) onChange(typedSeconds(amount, shownUnit, max));
        }}
        min={0}
        max={Math.floor(max / shownUnit)}
        label={label}
        disabled={disabled}
      />
      <select
        className="select duration-field-unit"
        aria-label={`${label} unit`}
        value={shownUnit}
        disabled={disabled}
        onChange={(event) => {
          const next = Number(event.target.value);
          const seconds = switchedSeconds(value, shownUnit, next, max);
          setUnit(next);
          setUnitOf(seconds);
          onChange(seconds);
        }}
      >
        {durationUnits.map((each) => (
          <option key={each.seconds} value={each.seconds}>
            {each.text}
          </option>
        ))}
      </select>
    </span>
  );
}
