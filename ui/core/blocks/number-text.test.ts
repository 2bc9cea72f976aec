import { describe, expect, it } from 'vitest';
import { typedNumber } from './number-text.ts';

describe('typedNumber', () => {
  it.each([
    ['42', 42],
    [' -7 ', -7],
    ['+3', 3],
    ['2.', 2],
    ['.5', 0.5],
    ['2.60', 2.6],
    ['', null],
    ['-', null],
    ['.', null],
    ['abc', null],
    ['0x10', null],
    ['1e3', null],
    ['Infinity', null],
    ['1,5', null],
    ['1 000', null],
  ])('%j stands for %j', (text, expected) => {
    expect(typedNumber(text)).toBe(expected);
  });
});
