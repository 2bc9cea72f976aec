import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { REFUSALS, notOnNitradoText, serverTakenText } from '../src/fleet/bot-commands.ts';
import { DEMO } from '../src/demo/demo-data.ts';
import { BOT_RIGHTS_TEXTS } from '../src/routes/bots.ts';
import { openLiveAs, TestService, type Answer, type LiveClient } from './harness.ts';

interface BotView {
  id: string;
  serverId: string | null;
  state: string;
  autoJoin: boolean;
  startRequested: boolean;
  startsAt: string | null;
  lastStateAt: string | null;
}
interface ActivityView {
  botId: string;
  kind: string;
  detail: string;
  by: string;
}
interface Overview {
  bots: BotView[];
  activity: ActivityView[];
}
interface Delta {
  t: string;
  instances: Record<string, { serverId?: string | null; sections?: { instance?: Record<string, unknown> } }>;
}

let service: TestService;
const sessions = new Map<string, string>();

before(async () => {
  service = await TestService.start();
});
after(() => service.close());

beforeEach(async () => {
  // Every test starts from the demo data, with orders stepped by hand so nothing moves behind its back.
  await service.control('/reset');
  await service.control('/orders', { paused: true, stepMs: null });
  sessions.clear();
});

async function tokenOf(username: string): Promise<string> {
  const known = sessions.get(username);
  if (known) return known;
  const token = await service.signIn(username);
  sessions.set(username, token);
  return token;
}

async function control(username: string, botId: string, action: unknown): Promise<Answer> {
  return service.call('POST', `/account/bots/${botId}/control`, { token: await tokenOf(username), body: { action } });
}

async function patch(username: string, botId: string, body: unknown): Promise<Answer> {
  return service.call('PATCH', `/account/bots/${botId}`, { token: await tokenOf(username), body });
}

async function overview(): Promise<Overview> {
  const answer = await service.call('GET', '/account/overview?limit=500', { token: await tokenOf('anna') });
  assert.equal(answer.status, 200);
  return answer.json as Overview;
}

function botIn(view: Overview, id: string): BotView {
  const bot = view.bots.find((entry) => entry.id === id);
  assert.ok(bot, id);
  return bot;
}

function activityOf(view: Overview, botId: string): ActivityView[] {
  return view.activity
    .filter((event) => event.botId === botId)
    .map((event) => ({ botId: event.botId, kind: event.kind, detail: event.detail, by: event.by }));
}

async function step(botId?: string): Promise<{ botId: string; order: string; state: string | null }[]> {
  const answer = (await service.control('/orders/step', botId === undefined ? {} : { botId })) as {
    applied: { botId: string; order: string; state: string | null }[];
  };
  return answer.applied;
}

function statesSent(client: LiveClient, botId: string): unknown[] {
  return client.messages
    .filter((message): message is Delta => (message as Delta).t === 'delta')
    .map((message) => message.instances[botId]?.sections?.instance?.state)
    .filter((state) => state !== undefined);
}

describe('bots: who may change which bot', () => {
  test('refusals name the reason, with the right status, and change nothing', async () => {
    const b = DEMO.bots;
    const s = DEMO.servers;
    const cases: { name: string; send: () => Promise<Answer>; status: number; error: string | RegExp }[] = [
      { name: 'a user without bots.manage', send: () => control('fay', b.running, 'restart'), status: 403, error: BOT_RIGHTS_TEXTS.noKey },
      { name: 'a user without bots.manage, settings', send: () => patch('fay', b.running, { autoJoin: false }), status: 403, error: BOT_RIGHTS_TEXTS.noKey },
      { name: 'a limited user, bot on another server', send: () => control('ben', b.crashed, 'start'), status: 403, error: BOT_RIGHTS_TEXTS.botElsewhere },
      { name: 'a limited user, bot on no server', send: () => patch('ben', b.stopped, { autoJoin: true }), status: 403, error: BOT_RIGHTS_TEXTS.botOnNoServer },
      { name: 'a limited user, move to a server not theirs', send: () => patch('ben', b.running, { serverId: s.lostIsland }), status: 403, error: /Lost Island PvP: it isn't one of your servers/ },
      { name: 'an operator', send: () => control('operator', b.running, 'restart'), status: 403, error: /customer account/ },
      { name: 'a bot of another account', send: () => control('anna', b.planEnded, 'start'), status: 404, error: /no bot with this id/ },
      { name: 'a bot in the operators\' pool', send: () => patch('anna', b.pool, { autoJoin: true }), status: 404, error: /no bot with this id/ },
      { name: 'an unknown bot', send: () => control('anna', 'nope', 'start'), status: 404, error: /no bot with this id/ },
      { name: 'restart of a crashed bot', send: () => control('anna', b.crashed, 'restart'), status: 409, error: REFUSALS.restartNotRunning },
      { name: 'restart while its PC is offline', send: () => control('anna', b.offline, 'restart'), status: 409, error: REFUSALS.pcOffline },
      { name: 'restart on no server', send: () => control('anna', b.stopped, 'restart'), status: 409, error: REFUSALS.noServer },
      { name: 'start on no server', send: () => control('anna', b.idle, 'start'), status: 409, error: REFUSALS.noServer },
      { name: 'start with auto-join on', send: () => control('anna', b.running, 'start'), status: 409, error: REFUSALS.startWithAutoJoin },
      { name: 'start when one is requested', send: () => control('anna', b.startingSoon, 'start'), status: 409, error: REFUSALS.alreadyStarted },
      { name: 'stop with auto-join on', send: () => control('anna', b.running, 'stop'), status: 409, error: REFUSALS.stopWithAutoJoin },
      { name: 'stop while stopping', send: () => control('anna', b.stopping, 'stop'), status: 409, error: REFUSALS.alreadyStopping },
      { name: 'stop of a resting bot', send: () => control('anna', b.stopped, 'stop'), status: 409, error: REFUSALS.nothingToStop },
      { name: 'move to a server not on Nitrado', send: () => patch('anna', b.idle, { serverId: s.homeLab }), status: 409, error: /^Home Lab \(own host\) isn't on Nitrado/ },
      { name: 'move to a server that has a bot', send: () => patch('anna', b.idle, { serverId: s.island }), status: 409, error: /^The Island PvE already has a bot\. Each server can have one bot\.$/ },
      { name: 'move to an unknown server', send: () => patch('anna', b.idle, { serverId: 'srv_nope' }), status: 400, error: REFUSALS.unknownServer },
      { name: 'move to another account\'s server', send: () => patch('anna', b.idle, { serverId: s.oldTribe }), status: 400, error: REFUSALS.unknownServer },
      { name: 'an unknown action', send: () => control('anna', b.running, 'reboot'), status: 400, error: 'action must be one of: start, stop, restart.' },
      { name: 'no action', send: () => control('anna', b.running, undefined), status: 400, error: 'action is required.' },
      { name: 'nothing to change', send: () => patch('anna', b.running, {}), status: 400, error: 'Give autoJoin or serverId.' },
      { name: 'auto-join not a boolean', send: () => patch('anna', b.running, { autoJoin: 'yes' }), status: 400, error: 'autoJoin must be true or false.' },
      { name: 'a refused move with auto-join', send: () => patch('anna', b.idle, { autoJoin: true, serverId: s.island }), status: 409, error: /already has a bot/ },
      { name: 'no session', send: () => service.call('POST', `/account/bots/${b.running}/control`, { body: { action: 'restart' } }), status: 401, error: 'sign in first' },
    ];
    const before = await overview();
    for (const want of cases) {
      const answer = await want.send();
      assert.equal(answer.status, want.status, `${want.name}: ${answer.text}`);
      const error = (answer.json as { error?: string }).error ?? '';
      if (typeof want.error === 'string') assert.equal(error, want.error, want.name);
      else assert.match(error, want.error, want.name);
    }
    assert.deepEqual(await overview(), before, 'no bot and no activity changed');
    const pending = (await service.call('GET', '/__test/orders')).json as { orders: unknown[] };
    assert.deepEqual(pending.orders, [], 'no PC was given an order');
  });

  test('the texts of server refusals follow the server', () => {
    const server = { id: 'x', accountId: 'a', name: 'Valhalla', map: null, nitradoServiceId: null, nitradoStatus: null };
    assert.equal(notOnNitradoText(server), "Valhalla isn't on Nitrado. Bots can only join servers on Nitrado.");
    assert.equal(serverTakenText(server), 'Valhalla already has a bot. Each server can have one bot.');
  });
});

describe('bots: a restart end to end', () => {
  test('a limited user restarts a bot on their server: states on the feed one by one, then the activity', async () => {
    const anna = await openLiveAs(service, await tokenOf('anna'));
    try {
      const answer = await control('ben', DEMO.bots.running, 'restart');
      assert.equal(answer.status, 200, answer.text);
      assert.equal((answer.json as BotView).state, 'stopping', 'the PC took the order at once');
      await anna.next((message) => statesSent(anna, DEMO.bots.running).includes('stopping'));

      const stepped: (string | null)[] = [];
      for (let i = 0; i < 5; i += 1) stepped.push(...(await step()).map((applied) => applied.state));
      assert.deepEqual(stepped, ['queued', 'launching', 'joining', 'spawning', 'running']);
      await anna.next(() => statesSent(anna, DEMO.bots.running).includes('running'));
      assert.deepEqual(statesSent(anna, DEMO.bots.running), ['stopping', 'queued', 'launching', 'joining', 'spawning', 'running']);
      const last = anna.messages.at(-1) as Delta;
      assert.equal(last.instances[DEMO.bots.running]?.sections?.instance?.playerCount, 23, 'its players are back');
      assert.deepEqual(await step(), [], 'the order is done');

      const view = await overview();
      assert.equal(botIn(view, DEMO.bots.running).state, 'running');
      assert.deepEqual(activityOf(view, DEMO.bots.running).slice(0, 7).reverse(), [
        { botId: DEMO.bots.running, kind: 'control', detail: 'restart', by: 'ben' },
        ...['stopping', 'queued', 'launching', 'joining', 'spawning', 'running'].map((state) => ({
          botId: DEMO.bots.running,
          kind: 'state',
          detail: state,
          by: '',
        })),
      ]);
    } finally {
      anna.close();
    }
  });

  test('moving the clock plays a restart through on its own, each state its own delta', async () => {
    await service.control('/orders', { paused: false });
    const feed = await openLiveAs(service, await tokenOf('anna'));
    try {
      assert.equal((await control('anna', DEMO.bots.busy, 'restart')).status, 200);
      const early = (await service.control('/clock', { advanceMs: 3000 })) as { applied: unknown[] };
      assert.deepEqual(early.applied, [], 'nothing before the first step is due');
      const later = (await service.control('/clock', { advanceMs: 60_000 })) as { applied: { state: string }[] };
      assert.deepEqual(later.applied.map((applied) => applied.state), ['queued', 'launching', 'joining', 'spawning', 'running']);
      await feed.next(() => statesSent(feed, DEMO.bots.busy).includes('running'));
      assert.deepEqual(statesSent(feed, DEMO.bots.busy), ['stopping', 'queued', 'launching', 'joining', 'spawning', 'running']);
    } finally {
      feed.close();
    }
  });

  test('an order waits while its PC is offline or the orders are paused, and goes on one step at a time after', async () => {
    const holds = [
      {
        name: 'PC offline',
        hold: () => service.control(`/bots/${DEMO.bots.busy}`, { online: false }),
        release: () => service.control(`/bots/${DEMO.bots.busy}`, { online: true }),
      },
      {
        name: 'paused',
        hold: () => service.control('/orders', { paused: true }),
        release: () => service.control('/orders', { paused: false }),
      },
    ];
    for (const { name, hold, release } of holds) {
      await service.control('/reset');
      assert.equal((await control('anna', DEMO.bots.busy, 'restart')).status, 200);
      await hold();
      const away = (await service.control('/clock', { advanceMs: 120_000 })) as { applied: unknown[] };
      assert.deepEqual(away.applied, [], name);
      await release();
      // The orders' own timer may play the step first; either way only this one step comes now.
      await service.control('/clock', { advanceMs: 1 });
      assert.equal(botIn(await overview(), DEMO.bots.busy).state, 'queued', `${name}: one step, not the whole way at once`);
      const next = (await service.control('/clock', { advanceMs: 6000 })) as { applied: { state: string }[] };
      assert.deepEqual(next.applied.map((applied) => applied.state), ['launching'], `${name}: the next after its own delay`);
      sessions.clear();
    }
  });

  test('a state set from outside ends the order', async () => {
    assert.equal((await control('anna', DEMO.bots.busy, 'restart')).status, 200);
    await service.control(`/bots/${DEMO.bots.busy}`, { state: 'crashed' });
    assert.deepEqual(await step(), []);
    assert.equal(botIn(await overview(), DEMO.bots.busy).state, 'crashed');
  });
});

describe('bots: what the other changes do', () => {
  test('auto-join off keeps a running bot going as a manual start, which Stop then ends', async () => {
    const off = await patch('anna', DEMO.bots.busy, { autoJoin: false });
    assert.equal(off.status, 200, off.text);
    assert.deepEqual(
      { autoJoin: (off.json as BotView).autoJoin, startRequested: (off.json as BotView).startRequested, state: (off.json as BotView).state },
      { autoJoin: false, startRequested: true, state: 'running' },
    );
    const stop = await control('anna', DEMO.bots.busy, 'stop');
    assert.equal(stop.status, 200, stop.text);
    assert.deepEqual([(stop.json as BotView).state, (stop.json as BotView).startRequested], ['stopping', false]);
    assert.deepEqual((await step()).map((applied) => applied.state), ['stopped']);
    const events = activityOf(await overview(), DEMO.bots.busy).slice(0, 4).reverse();
    assert.deepEqual(
      events.map((event) => [event.kind, event.detail, event.by]),
      [
        ['control', 'auto-join off', 'anna'],
        ['control', 'stop', 'anna'],
        ['state', 'stopping', ''],
        ['state', 'stopped', ''],
      ],
    );
  });

  test('a bot put on a free server starts by hand and runs; the move is in the activity and on the feed', async () => {
    const feed = await openLiveAs(service, await tokenOf('anna'));
    try {
      const moved = await patch('anna', DEMO.bots.idle, { serverId: DEMO.servers.lostIsland });
      assert.equal(moved.status, 200, moved.text);
      assert.equal((moved.json as BotView).serverId, DEMO.servers.lostIsland);
      await feed.next((message) => (message as Delta).instances?.[DEMO.bots.idle]?.serverId === DEMO.servers.lostIsland);
      assert.deepEqual((await service.call('GET', '/__test/orders')).json, { paused: true, stepMs: null, orders: [] }, 'auto-join is off: it waits');

      const started = await control('anna', DEMO.bots.idle, 'start');
      assert.equal(started.status, 200, started.text);
      assert.deepEqual([(started.json as BotView).state, (started.json as BotView).startRequested], ['queued', true]);
      for (let i = 0; i < 4; i += 1) await step(DEMO.bots.idle);
      const view = await overview();
      assert.equal(botIn(view, DEMO.bots.idle).state, 'running');
      const events = activityOf(view, DEMO.bots.idle);
      assert.ok(events.some((e) => e.kind === 'assigned' && e.detail === 'was put on Lost Island PvP' && e.by === 'anna'));
      assert.ok(events.some((e) => e.kind === 'control' && e.detail === 'start' && e.by === 'anna'));
      assert.equal((await patch('anna', DEMO.bots.busy, { serverId: DEMO.servers.lostIsland })).status, 409, 'now it has a bot');
    } finally {
      feed.close();
    }
  });

  test('Stop during the restart of a bot started by hand brings it to rest', async () => {
    assert.equal((await control('anna', DEMO.bots.manual, 'restart')).status, 200);
    const stop = await control('anna', DEMO.bots.manual, 'stop');
    assert.equal(stop.status, 200, stop.text);
    assert.deepEqual((await step()).map((applied) => [applied.order, applied.state]), [['stop', 'stopped']]);
    assert.deepEqual(await step(), [], 'the restart is not picked up again');
    const bot = botIn(await overview(), DEMO.bots.manual);
    assert.deepEqual([bot.state, bot.startRequested], ['stopped', false]);
  });

  test('taking a bot off its server cancels its pending start', async () => {
    const answer = await patch('anna', DEMO.bots.startingSoon, { serverId: null });
    assert.equal(answer.status, 200, answer.text);
    const bot = answer.json as BotView;
    assert.deepEqual([bot.serverId, bot.startRequested, bot.startsAt, bot.state], [null, false, null, 'stopped']);
    const [latest] = activityOf(await overview(), DEMO.bots.startingSoon);
    assert.deepEqual(latest, { botId: DEMO.bots.startingSoon, kind: 'assigned', detail: 'was taken off its server', by: 'anna' });
  });

  test('a running bot moved to another server leaves and joins the new one', async () => {
    const answer = await patch('anna', DEMO.bots.busy, { serverId: DEMO.servers.lostIsland });
    assert.equal(answer.status, 200, answer.text);
    assert.equal((answer.json as BotView).state, 'stopping');
    const states: (string | null)[] = [];
    for (let i = 0; i < 5; i += 1) states.push(...(await step()).map((applied) => applied.state));
    assert.deepEqual(states, ['queued', 'launching', 'joining', 'spawning', 'running']);
    const bot = botIn(await overview(), DEMO.bots.busy);
    assert.deepEqual([bot.serverId, bot.state], [DEMO.servers.lostIsland, 'running']);
  });

  test('auto-join on starts a resting bot on a server; setting the same value again records nothing', async () => {
    assert.equal((await patch('anna', DEMO.bots.idle, { serverId: DEMO.servers.lostIsland })).status, 200);
    const on = await patch('anna', DEMO.bots.idle, { autoJoin: true });
    assert.equal(on.status, 200, on.text);
    assert.equal((on.json as BotView).state, 'queued');
    const before = activityOf(await overview(), DEMO.bots.idle).length;
    assert.equal((await patch('anna', DEMO.bots.idle, { autoJoin: true })).status, 200);
    assert.equal(activityOf(await overview(), DEMO.bots.idle).length, before);
    const [latest] = activityOf(await overview(), DEMO.bots.idle).filter((event) => event.kind === 'control');
    assert.deepEqual(latest, { botId: DEMO.bots.idle, kind: 'control', detail: 'auto-join on', by: 'anna' });
  });
});
