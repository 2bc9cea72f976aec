// Lengths of time in whole seconds, edited as a number and a unit.

export interface DurationUnit {
  readonly seconds: number;
  readonly text: string;
}

/** Largest first: the order of the unit list, and the order in which a value's unit is chosen. */
export const durationUnits: readonly DurationUnit[] = [
  { seconds: 3600, text: 'hours' },
  { seconds: 60, text: 'minutes' },
  { seconds: 1, text: 'seconds' },
];

/** The unit a value shows in: minutes for 0, else the largest that divides it exactly. */
export function unitFor(value: number): number {
  if (value === 0) return 60;
  return durationUnits.find((unit) => value % unit.seconds === 0)?.seconds ?? 1;
}

/** The unit after the value changed: kept while it still divides a non-zero value exactly. */
export function unitAfterChange(value: number, unit: number): number {
  return value !== 0 && value % unit !== 0 ? unitFor(value) : unit;
}

/** The seconds that `amount` of `unit` stores, never more than the maximum. */
export function typedSeconds(amount: number, unit: number, max: number): number {
  return Math.min(max, amount * unit);
}

/** The seconds after switching units: the number shown stays and is read in the new unit. */
export function switchedSeconds(value: number, from: number, to: number, max: number): number {
  return Math.min(max, (value / from) * to);
}
