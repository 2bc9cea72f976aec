import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { DEMO_REWARDS } from '../src/demo/demo-rewards.ts';
import { checkKit, KIT_TEXTS } from '../src/routes/kits.ts';
import { TestService } from './harness.ts';

const helmet = '/Game/PrimalEarth/CoreBlueprints/Items/Armor/Metal/PrimalItemArmor_MetalHelmet.PrimalItemArmor_MetalHelmet';
const ingot = '/Game/PrimalEarth/CoreBlueprints/Resources/PrimalItemResource_MetalIngot.PrimalItemResource_MetalIngot';
const rex = '/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP';

interface KitAnswer {
  id: string;
  name: string;
  serverIds: string[] | null;
  items: unknown[];
  dinos: unknown[];
  rules: Record<string, unknown>;
  dinoCount: number;
  rulesSummary?: string;
}

const item = (blueprint = helmet, qty = 1, stack: number | null = null) => ({ blueprint, qty, quality: 0, bp: false, stack });
const dino = (count = 1, pair = false) => ({ blueprint: rex, count, pair, wild: [0, 0, 0, 0, 0, 0, 0, 0], tamed: [0, 0, 0, 0, 0, 0, 0, 0], colors: [0, 0, 0, 0, 0, 0] });
function body(change: Record<string, unknown> = {}) {
  return { name: 'test', enabled: true, serverIds: null, dinoDelivery: 'unclaim', items: [item()], dinos: [dino()], rules: {}, ...change };
}

describe('kits', () => {
  let service: TestService;
  let tokens: Record<string, string>;

  before(async () => ({ service, tokens } = await TestService.startSignedIn(['anna', 'ben', 'fay'])));
  after(() => service.close());

  const list = async (user: string) => {
    const answer = await service.call('GET', '/account/kits', { token: tokens[user] });
    assert.equal(answer.status, 200, answer.text);
    return answer.json as KitAnswer[];
  };

  test('the list holds the demo kits with their dino count and a rules line', async () => {
    const kits = await list('anna');
    assert.equal(kits.length, 12);
    const rexKit = kits.find((kit) => kit.id === DEMO_REWARDS.kits.rex);
    assert.equal(rexKit?.dinoCount, 1);
    assert.match(rexKit?.rulesSummary ?? '', /5,000 Gems/);
    // Every demo kit passes the checks a saved kit must pass (its blueprints are all in the catalog).
    for (const kit of kits) assert.doesNotThrow(() => checkKit(kit), kit.name);
  });

  test('a kit is created, changed and deleted; unknown fields are ignored', async () => {
    const created = await service.call('POST', '/account/kits', {
      token: tokens.anna,
      body: body({ name: 'fresh', id: 'kit_mine', dinoCount: 99, rulesSummary: 'x', extra: 1, rules: { cost: 10, secret: true } }),
    });
    assert.equal(created.status, 200, created.text);
    const kit = created.json as KitAnswer & Record<string, unknown>;
    assert.notEqual(kit.id, 'kit_mine');
    assert.equal(kit.dinoCount, 1);
    assert.equal('extra' in kit, false);
    assert.equal('secret' in kit.rules, false);
    assert.deepEqual(kit.rules, { cost: 10, freeUses: 0, cooldownSec: 0, perPlayer: null, perTribe: null, stock: null, from: null, until: null, schedule: null, minPlayHours: null, maxPlayHours: null, hidden: false, category: null, description: null });

    const changed = await service.call('PATCH', `/account/kits/${kit.id}`, { token: tokens.anna, body: body({ name: 'fresh', dinos: [dino(2, true)] }) });
    assert.equal(changed.status, 200, changed.text);
    assert.equal((changed.json as KitAnswer).dinoCount, 4);
    assert.equal((await service.call('DELETE', `/account/kits/${kit.id}`, { token: tokens.anna })).status, 204);
    assert.equal((await list('anna')).some((each) => each.id === kit.id), false);
  });

  test('refusals say why and change nothing', async () => {
    const before = await list('anna');
    const cases: [string, string, string, string, unknown, number, string | RegExp][] = [
      ['no key', 'fay', 'POST', '/account/kits', body(), 403, KIT_TEXTS.noKey],
      ['limited user for all servers', 'ben', 'POST', '/account/kits', body(), 403, KIT_TEXTS.allServers],
      ['limited user on another server', 'ben', 'POST', '/account/kits', body({ serverIds: [DEMO.servers.ragnarok] }), 403, /Ragnarok Cluster isn't one of your servers/],
      ['limited user moves a kit to all servers', 'ben', 'PATCH', `/account/kits/${DEMO_REWARDS.kits.island}`, body({ name: 'island-builder' }), 403, KIT_TEXTS.allServers],
      ['limited user edits an all-servers kit', 'ben', 'PATCH', `/account/kits/${DEMO_REWARDS.kits.pvp}`, body({ name: 'pvp', serverIds: [DEMO.servers.island] }), 403, KIT_TEXTS.elsewhere],
      ['limited user deletes an all-servers kit', 'ben', 'DELETE', `/account/kits/${DEMO_REWARDS.kits.pvp}`, undefined, 403, KIT_TEXTS.elsewhere],
      ['a name with a dot', 'anna', 'POST', '/account/kits', body({ name: 'pvp.kit' }), 400, KIT_TEXTS.badName],
      ['a taken name', 'anna', 'POST', '/account/kits', body({ name: 'pvp' }), 409, KIT_TEXTS.taken('pvp')],
      ['an item not in the catalog', 'anna', 'POST', '/account/kits', body({ items: [item('/Game/Mods/Nope.Nope_C')] }), 400, KIT_TEXTS.unknownItem('Nope')],
      ['a species not in the catalog', 'anna', 'POST', '/account/kits', body({ dinos: [{ ...dino(), blueprint: helmet }] }), 400, KIT_TEXTS.unknownDino('PrimalItemArmor_MetalHelmet')],
      ['201 commands', 'anna', 'POST', '/account/kits', body({ items: [item(ingot, 201, 1)] }), 400, KIT_TEXTS.tooManyCommands(201)],
      ['90 dinos', 'anna', 'POST', '/account/kits', body({ dinos: [dino(30), dino(30, true)] }), 400, KIT_TEXTS.tooManyDinos(90)],
      ['quantity 0', 'anna', 'POST', '/account/kits', body({ items: [item(helmet, 0)] }), 400, /qty/],
      ['7 wild stats', 'anna', 'POST', '/account/kits', body({ dinos: [{ ...dino(), wild: [0, 0, 0, 0, 0, 0, 0] }] }), 400, /wild/],
      ['until before from', 'anna', 'POST', '/account/kits', body({ rules: { from: '2026-06-02T00:00:00.000Z', until: '2026-06-01T00:00:00.000Z' } }), 400, KIT_TEXTS.untilBeforeFrom],
      ['no days', 'anna', 'POST', '/account/kits', body({ rules: { schedule: { days: [], startMin: 0, endMin: 60 } } }), 400, KIT_TEXTS.noDays],
      ['same hours', 'anna', 'POST', '/account/kits', body({ rules: { schedule: { days: [1], startMin: 60, endMin: 60 } } }), 400, KIT_TEXTS.sameHours],
      ['max hours under min', 'anna', 'POST', '/account/kits', body({ rules: { minPlayHours: 5, maxPlayHours: 5 } }), 400, KIT_TEXTS.playHours],
      ['cost above the most', 'anna', 'POST', '/account/kits', body({ rules: { cost: 1_000_000_001 } }), 400, /cost/],
      ['a server of another account', 'anna', 'POST', '/account/kits', body({ serverIds: [DEMO.servers.oldTribe] }), 400, KIT_TEXTS.notYourServer(DEMO.servers.oldTribe)],
      ['another account\'s kit id', 'anna', 'DELETE', '/account/kits/kit_nope', undefined, 404, KIT_TEXTS.notFound],
    ];
    for (const [name, user, method, route, sent, status, text] of cases) {
      const answer = await service.call(method, route, { token: tokens[user], body: sent });
      assert.equal(answer.status, status, `${name}: ${answer.text}`);
      const error = (answer.json as { error: string }).error;
      if (typeof text === 'string') assert.equal(error, text, name);
      else assert.match(error, text, name);
    }
    assert.deepEqual(await list('anna'), before);
  });

  test('a limited user sees the kits that reach its servers and keeps its own kits on them', async () => {
    const kits = await list('ben');
    assert.ok(kits.every((kit) => kit.serverIds === null || kit.serverIds.some((id) => ([DEMO.servers.island, DEMO.servers.scorched] as string[]).includes(id))));
    const created = await service.call('POST', '/account/kits', { token: tokens.ben, body: body({ name: 'bens', serverIds: [DEMO.servers.island] }) });
    assert.equal(created.status, 200, created.text);
    const id = (created.json as KitAnswer).id;
    const emptied = await service.call('PATCH', `/account/kits/${id}`, { token: tokens.ben, body: body({ name: 'bens', serverIds: [] }) });
    assert.equal(emptied.status, 200, emptied.text);
    assert.equal((await service.call('DELETE', `/account/kits/${id}`, { token: tokens.ben })).status, 204);
  });
});

test('kits are kept across a restart', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'kits-'));
  const database = path.join(dir, 'store.db');
  try {
    let service = await TestService.start({ database });
    let token = await service.signIn('anna');
    const created = await service.call('POST', '/account/kits', { token, body: body({ name: 'kept' }) });
    assert.equal(created.status, 200, created.text);
    await service.close();
    service = await TestService.start({ database });
    token = await service.signIn('anna');
    const kits = (await service.call('GET', '/account/kits', { token })).json as KitAnswer[];
    assert.deepEqual(kits.find((kit) => kit.name === 'kept'), created.json);
    await service.close();
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
