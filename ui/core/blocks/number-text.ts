// The rules of a number field's typed text, kept apart from the element so they can be read and tested alone.

export interface NumberRules {
  readonly min: number;
  readonly max: number;
  /** "any" keeps fractions; otherwise values are whole numbers. */
  readonly step: 1 | 'any';
}

// Plain decimals only: `Number()` alone would also read "0x10" as 16, "1e3" as 1000 and "Infinity".
const decimalText = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

/** The number a typed text stands for, or null when it stands for none. */
export function typedNumber(text: string): number | null {
  const trimmed = text.trim();
  if (!decimalText.test(trimmed)) return null;
  const number = Number(trimmed);
  return Number.isFinite(number) ? number : null;
}

/** The value a typed number reports: whole unless the step is "any", then kept within min and max. */
export function acceptedNumber(number: number, rules: NumberRules): number {
  const rounded = rules.step === 'any' ? number : Math.round(number);
  // Clamping may land on a fractional bound; `+ 0` turns -0 into 0 so it prints as "0".
  return Math.min(rules.max, Math.max(rules.min, rounded)) + 0;
}

export function numberText(value: number | null): string {
  return value === null ? '' : String(value);
}

/** Whether the typed text already stands for the value, so an outside change need not replace it ("2." for 2). */
export function textDenotes(text: string, value: number | null): boolean {
  const typed = typedNumber(text);
  return value === null ? text.trim() === '' : typed === value;
}
