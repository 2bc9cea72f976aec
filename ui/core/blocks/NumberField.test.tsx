import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { NumberField, type NumberFieldProps } from './NumberField.tsx';

type Options = Partial<Omit<NumberFieldProps, 'value' | 'onChange' | 'label'>> & {
  initial: number | null;
  /** Whether the owner takes the reported values (a real form does). */
  accept?: boolean;
};

function setup({ initial, accept = true, ...props }: Options) {
  const reports: (number | null)[] = [];
  let setFromOutside: (value: number | null) => void = () => undefined;
  function Owner() {
    const [value, setValue] = useState<number | null>(initial);
    setFromOutside = setValue;
    return (
      <>
        <NumberField
          {...props}
          label="Amount"
          value={value}
          onChange={(next) => {
            reports.push(next);
            if (accept) setValue(next);
          }}
        />
        <button type="button">elsewhere</button>
      </>
    );
  }
  render(<Owner />);
  const field = screen.getByRole('textbox', { name: 'Amount' });
  return { field, reports, setFromOutside: (value: number | null) => act(() => setFromOutside(value)) };
}

async function typeInto(field: HTMLElement, text: string) {
  const user = userEvent.setup();
  await user.clear(field);
  if (text) await user.type(field, text);
  return user;
}

describe('NumberField', () => {
  it('keeps the typed text, reports the clamped whole number, and shows it on leaving', async () => {
    const { field, reports } = setup({ initial: 5, min: 1, max: 100 });
    expect(field).toHaveValue('5');
    expect(field).toHaveAttribute('inputmode', 'decimal');
    const user = await typeInto(field, '250');
    expect(reports.at(-1)).toBe(100);
    expect(field).toHaveValue('250');
    await user.tab();
    expect(field).toHaveValue('100');
  });

  it.each([
    ['2.6', 1 as const, 3, '3'],
    ['2.6', 'any' as const, 2.6, '2.6'],
    ['0', 1 as const, 1, '1'],
    ['-4', 'any' as const, 1, '1'],
    [' 42 ', 1 as const, 42, '42'],
  ])('typing "%s" with step %s reports %s and shows "%s" on leaving', async (typed, step, reported, shown) => {
    const { field, reports } = setup({ initial: 5, min: 1, max: 100, step });
    const user = await typeInto(field, typed);
    expect(reports.at(-1)).toBe(reported);
    await user.tab();
    expect(field).toHaveValue(shown);
  });

  it('text that is no number reports nothing, and the value comes back on leaving', async () => {
    const { field, reports } = setup({ initial: 5 });
    const user = await typeInto(field, 'abc');
    expect(reports).toEqual([]);
    await user.tab();
    expect(field).toHaveValue('5');
  });

  it('with a placeholder, clearing the field reports no value', async () => {
    const { field, reports } = setup({ initial: 20, placeholder: 'No limit' });
    const user = await typeInto(field, '');
    expect(reports).toEqual([null]);
    await user.tab();
    expect(field).toHaveValue('');
    expect(field).toHaveAttribute('placeholder', 'No limit');
  });

  it('without a placeholder, clearing reports nothing and the old value comes back on leaving', async () => {
    const { field, reports } = setup({ initial: 20 });
    const user = await typeInto(field, '');
    expect(reports).toEqual([]);
    expect(field).toHaveValue('');
    await user.tab();
    expect(field).toHaveValue('20');
  });

  it('follows a value changed from outside, unless the typed text already says it', async () => {
    // The owner ignores the reports here, so only the outside changes move the value.
    const { field, setFromOutside } = setup({ initial: 7, accept: false });
    await typeInto(field, '02');
    setFromOutside(2);
    expect(field).toHaveValue('02');
    setFromOutside(9);
    expect(field).toHaveValue('9');
    await typeInto(field, '3.');
    setFromOutside(3);
    expect(field).toHaveValue('3.');
    setFromOutside(null);
    expect(field).toHaveValue('');
  });
});
