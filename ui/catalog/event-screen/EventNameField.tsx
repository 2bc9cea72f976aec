import { useEffect, useId, useRef } from 'react';

/** An event's name field, which takes the keyboard when the event is new. */
export function EventNameField({ value, placeholder, hint, isNew, disabled, onChange }: {
  value: string;
  placeholder: string;
  hint?: string;
  isNew: boolean;
  disabled: boolean;
  onChange: (name: string) => void;
}) {
  const field = useRef<HTMLInputElement>(null);
  const id = useId();
  useEffect(() => {
    if (isNew) field.current?.focus();
  }, [isNew]);
  return (
    <div className="form-field">
      <label htmlFor={id} className="form-field-label">
        Name
      </label>
      <input id={id} ref={field} className="text-field" placeholder={placeholder} maxLength={64} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)} />
      {hint !== undefined && <div className="form-field-hint">{hint}</div>}
    </div>
  );
}
