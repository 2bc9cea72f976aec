import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { DEMO_REWARDS } from '../src/demo/demo-rewards.ts';
import { COMMAND_TEXTS, mapKey } from '../src/routes/commands.ts';
import { TestService } from './harness.ts';

interface CommandsAnswer {
  commands: { name: string; enabled: boolean; cooldownSec: number; cost: number; anyTamed?: boolean }[];
  places: { id: string; name: string; map: string; x: number }[];
}

const place = (change: Record<string, unknown> = {}) => ({ name: 'north', map: 'Ragnarok', x: 1.5, y: -2, z: 3, delaySec: 5, cooldownSec: 600, cost: 0, enabled: true, ...change });

describe('chat commands and teleport places', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const read = async (user: string) => {
    const answer = await service.call('GET', '/account/commands', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as CommandsAnswer;
  };

  test('every command in its order, and the places; a limited user sees the places of its servers\' maps', async () => {
    const all = await read('anna');
    assert.deepEqual(all.commands.map((command) => command.name), ['suicide', 'cryopod', 'mindwipe', 'color', 'imprint']);
    assert.equal(all.places.length, 4);
    const ben = await read('ben');
    // Ben's servers run The Island and Scorched Earth, where all four demo places are.
    assert.deepEqual(ben.places.map((each) => each.id), all.places.map((each) => each.id));
    assert.deepEqual((await read('fay')).places.map((each) => each.map), ['TheIsland', 'TheIsland']);
  });

  test('a change saves only its fields and answers the command', async () => {
    const cooldown = await service.call('PUT', '/account/commands/suicide', { token: tokens.anna, body: { cooldownSec: 900, cost: 5, enabled: false } });
    assert.equal(cooldown.status, 200, cooldown.text);
    assert.deepEqual(cooldown.json, { name: 'suicide', enabled: false, cooldownSec: 900, cost: 5, version: 2 });
    const imprint = await service.call('PUT', '/account/commands/imprint', { token: tokens.anna, body: { anyTamed: true, name: 'other' } });
    assert.equal((imprint.json as { anyTamed: boolean }).anyTamed, true);
    assert.deepEqual((await read('anna')).commands.map((command) => command.name), ['suicide', 'cryopod', 'mindwipe', 'color', 'imprint']);
  });

  test('places are added, changed and deleted', async () => {
    const added = await service.call('POST', '/account/teleports', { token: tokens.anna, body: place({ id: 'mine', extra: 1 }) });
    assert.equal(added.status, 200, added.text);
    const id = (added.json as { id: string }).id;
    assert.notEqual(id, 'mine');
    assert.equal('extra' in (added.json as object), false);
    assert.equal((await service.call('PATCH', `/account/teleports/${id}`, { token: tokens.anna, body: place({ x: -10_000_000 }) })).status, 200);
    assert.equal((await read('anna')).places.find((each) => each.id === id)?.x, -10_000_000);
    assert.equal((await service.call('DELETE', `/account/teleports/${id}`, { token: tokens.anna })).status, 204);
  });

  test('refusals say why and change nothing', async () => {
    const before = await read('anna');
    const cases: [string, string, string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', 'PUT', '/account/commands/suicide', { enabled: true }, 403, COMMAND_TEXTS.noKey],
      ['key but limited', 'ben', 'PUT', '/account/commands/suicide', { enabled: true }, 403, COMMAND_TEXTS.accountWide],
      ['limited adds a place', 'ben', 'POST', '/account/teleports', place(), 403, COMMAND_TEXTS.accountWide],
      ['unknown command', 'anna', 'PUT', '/account/commands/fly', { enabled: true }, 404, COMMAND_TEXTS.unknownCommand('fly')],
      ['nothing to change', 'anna', 'PUT', '/account/commands/suicide', { name: 'x' }, 400, COMMAND_TEXTS.nothingToChange],
      ['cost alone', 'anna', 'PUT', '/account/commands/suicide', { cost: 5 }, 400, COMMAND_TEXTS.costWithoutCooldown],
      ['cooldown above 7 days', 'anna', 'PUT', '/account/commands/suicide', { cooldownSec: 604_801, cost: 0 }, 400, /cooldownSec/],
      ['anyTamed elsewhere', 'anna', 'PUT', '/account/commands/color', { anyTamed: true }, 400, COMMAND_TEXTS.anyTamedOnlyImprint],
      ['x beyond the world', 'anna', 'POST', '/account/teleports', place({ x: 10_000_001 }), 400, /^x must be a number/],
      ['z as text', 'anna', 'POST', '/account/teleports', place({ z: '0x10' }), 400, /^z must be a number/],
      ['wait above 300', 'anna', 'POST', '/account/teleports', place({ delaySec: 301 }), 400, /delaySec/],
      ['a name with a blank', 'anna', 'POST', '/account/teleports', place({ name: 'green obelisk' }), 400, COMMAND_TEXTS.badPlaceName],
      ['a taken name on the same map', 'anna', 'POST', '/account/teleports', place({ name: 'green', map: 'theisland' }), 409, COMMAND_TEXTS.placeTaken('green')],
      ['another account\'s place', 'anna', 'DELETE', '/account/teleports/place_nope', undefined, 404, COMMAND_TEXTS.placeNotFound],
    ];
    for (const [name, user, method, route, sent, status, text] of cases) {
      const answer = await service.call(method, route, { token: tokens[user], body: sent });
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.deepEqual(await read('anna'), before);
    assert.ok(before.places.some((each) => each.id === DEMO_REWARDS.places.obelisk));
  });

  test('map keys', () => {
    for (const [text, key] of [['ScorchedEarth_P', 'scorchedearth'], ['Scorched Earth', 'scorchedearth'], ['scorchedearth', 'scorchedearth'], ['Mod_Map', 'modmap'], ['X_P_P', 'xp']]) {
      assert.equal(mapKey(text as string), key);
    }
  });
});

test('commands and places are kept across a restart', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'commands-'));
  const database = path.join(dir, 'store.db');
  try {
    let service = await TestService.start({ database });
    let token = await service.signIn('anna');
    await service.call('PUT', '/account/commands/cryopod', { token, body: { enabled: false } });
    await service.call('POST', '/account/teleports', { token, body: place({ name: 'kept' }) });
    await service.close();
    service = await TestService.start({ database });
    token = await service.signIn('anna');
    const answer = (await service.call('GET', '/account/commands', { token })).json as CommandsAnswer;
    assert.equal(answer.commands.find((command) => command.name === 'cryopod')?.enabled, false);
    assert.ok(answer.places.some((each) => each.name === 'kept'));
    await service.close();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
