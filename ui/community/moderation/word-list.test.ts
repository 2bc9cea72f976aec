import { describe, expect, it } from 'vitest';
import { wordListOf, wordListText } from './word-list.ts';

describe('word lists as text', () => {
  it.each([
    ['lines and commas both separate', 'noob, idiot\nscrub', ['noob', 'idiot', 'scrub']],
    ['blanks and repeats dropped, first kept', ' noob \n\n,noob,Noob', ['noob', 'Noob']],
    ['a quoted entry keeps its comma', '"well, well"\nnoob', ['well, well', 'noob']],
    ['doubled quotes inside quotes', '"say ""hi"", then"', ['say "hi", then']],
    ['Windows line breaks', 'a\r\nb', ['a', 'b']],
  ])('%s', (_name, text, list) => expect(wordListOf(text)).toEqual(list));

  it.each([[['well, well', 'noob']], [['"quoted"', 'a,b,c', 'plain']], [['say "hi", then']]])('a stored list comes back whole: %j', (list) => {
    expect(wordListOf(wordListText(list))).toEqual(list);
  });
});
