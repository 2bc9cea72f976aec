import { describe, expect, it } from 'vitest';
import { cooldownText, editorMapList, mapChoices, mapKey, mapLabel, pastedPosition, serversOnMap, typedPlaceName } from './teleport-form.ts';

describe('pasting a position', () => {
  it.each([
    ['-12345.6 7890.1 -345.2 12.5 -3.1', { x: -12345.6, y: 7890.1, z: -345.2 }],
    ['10,20', null],
    ['1, 2, 3', { x: 1, y: 2, z: 3 }],
    ['  4\t5\n6 ', { x: 4, y: 5, z: 6 }],
    ['0x10 1 2', null],
    ['1e3 1 2', null],
    ['Infinity 1 2', null],
    ['a b c', null],
    ['', null],
    ['99999999 -99999999 .5', { x: 10_000_000, y: -10_000_000, z: 0.5 }],
    ['-0 0 0', { x: 0, y: 0, z: 0 }],
  ])('%j', (text, position) => {
    expect(pastedPosition(text)).toEqual(position);
  });
});

describe('maps', () => {
  it('ScorchedEarth_p is Scorched Earth; a map no list knows keeps its text', () => {
    expect(mapKey('ScorchedEarth_p')).toBe(mapKey('Scorched Earth'));
    expect(mapLabel('ScorchedEarth_p')).toBe('Scorched Earth');
    expect(mapLabel('Mod_Map')).toBe('Mod_Map');
  });

  it('choices: run known maps first, then other maps once each, then the known maps nobody runs', () => {
    const servers = [{ map: 'Ragnarok' }, { map: 'Mod_Map' }, { map: 'mod map' }, { map: null }];
    const choices = mapChoices(servers);
    expect(choices.slice(0, 3)).toEqual(['Ragnarok', 'Mod_Map', 'TheIsland']);
    expect(choices).toHaveLength(13);
    expect(serversOnMap('Ragnarok', servers)).toBe(1);
    expect(editorMapList(choices, 'Mod_Map')).toEqual(choices);
    expect(editorMapList(choices, 'Astraeos')[0]).toBe('Astraeos');
  });

  it('names are lower case without blanks', () => {
    expect(typedPlaceName('Green Obelisk')).toBe('greenobelisk');
  });

  it.each([
    [0, 'None'],
    [600, '10 min'],
    [5400, '1 h 30 min'],
    [3661, '1 h 1 min 1 s'],
    [604_800, '168 h'],
  ])('cooldown %i reads %s', (seconds, text) => {
    expect(cooldownText(seconds)).toBe(text);
  });
});
