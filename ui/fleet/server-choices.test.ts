import { describe, expect, it } from 'vitest';
import { serverChoices } from './server-choices.ts';
import { botRecord, serverRecord } from '../core/testing/fleet-fixtures.ts';

describe('server choices', () => {
  const servers = [
    serverRecord('own', 'Valley', { nitradoServiceId: null }),
    serverRecord('taken', 'Crag'),
    serverRecord('lab', 'Lab', { nitradoServiceId: null }),
    serverRecord('down', 'Delta', { nitradoStatus: 'stopped' }),
    serverRecord('new', 'Bay', { nitradoStatus: null }),
    serverRecord('up', 'Amber'),
  ];
  const bot = botRecord('me', { serverId: 'own' });
  const bots = [bot, botRecord('other', { serverId: 'taken' })];

  it('lists "Not on a server", then the servers by name with why they cannot be chosen', () => {
    expect(serverChoices(bot, servers, bots, new Intl.Collator('en'))).toEqual([
      { value: '', label: 'Not on a server', disabled: false },
      { value: 'up', label: 'Amber', disabled: false },
      { value: 'new', label: 'Bay', disabled: false },
      { value: 'taken', label: 'Crag (has a bot)', disabled: true },
      { value: 'down', label: 'Delta (stopped)', disabled: false },
      { value: 'lab', label: 'Lab (not on Nitrado)', disabled: true },
      // Its own server stays choosable even where another would not be.
      { value: 'own', label: 'Valley (not on Nitrado)', disabled: false },
    ]);
  });

  it('names "has a bot" before "not on Nitrado"', () => {
    const both = [serverRecord('x', 'Both', { nitradoServiceId: null })];
    const [, choice] = serverChoices(bot, both, [botRecord('other', { serverId: 'x' })]);
    expect(choice).toEqual({ value: 'x', label: 'Both (has a bot)', disabled: true });
  });
});
