import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DEMO } from '../src/demo/demo-data.ts';
import { TestService } from './harness.ts';

interface UserRow {
  id: string;
  username: string;
  owner: boolean;
  permissions: 'all' | string[];
  serverIds: string[] | null;
  disabled: boolean;
}

const { island, scorched, ragnarok } = DEMO.servers;

describe('account users', () => {
  let service: TestService;
  let anna: string;

  before(async () => {
    service = await TestService.start({ report: () => undefined });
    anna = await service.signIn('anna');
  });
  after(() => service.close());

  async function addUser(by: string, body: Record<string, unknown>): Promise<{ status: number; id?: string; token?: string; error?: string }> {
    const answer = await service.call('POST', '/account/users', { token: by, body });
    const json = answer.json as { user?: { id: string }; token?: string; error?: string };
    return { status: answer.status, id: json.user?.id, token: json.token, error: json.error };
  }

  async function signInWith(username: string, token: string): Promise<{ status: number; session?: string }> {
    const answer = await service.call('POST', '/auth/session', { body: { username, token } });
    return { status: answer.status, session: (answer.json as { session?: string }).session };
  }

  test('the list shows the owner first with "all", and who is off', async () => {
    const answer = await service.call('GET', '/account/users', { token: anna });
    assert.equal(answer.status, 200);
    const rows = answer.json as UserRow[];
    assert.deepEqual(rows.map((row) => row.username), ['anna', 'ben', 'fay', 'carl']);
    assert.equal(rows[0]?.permissions, 'all');
    assert.deepEqual(rows[2], { id: 'usr_fay007', username: 'fay', owner: false, permissions: ['requests.view'], serverIds: [island], disabled: false, version: 1 });
    assert.equal(rows[3]?.disabled, true);
    assert.ok(!answer.text.includes('token'), 'no token or hash leaves the service');
  });

  test('a new user signs in with the token shown once; it is stored only as a hash', async () => {
    const made = await addUser(anna, { username: '  gus.t ', permissions: ['bots.manage'], serverIds: [island] });
    assert.equal(made.status, 200);
    assert.match(made.token ?? '', /^fwu_/);
    assert.equal((await signInWith('gus.t', made.token ?? '')).status, 200);
    const list = (await service.call('GET', '/account/users', { token: anna })).text;
    assert.ok(!list.includes(made.token ?? '-'));
    await service.call('DELETE', `/account/users/${made.id}`, { token: anna });
  });

  test('user names and servers are checked', async () => {
    const cases: [Record<string, unknown>, number, string][] = [
      [{ username: 'ab', permissions: [], serverIds: null }, 400, 'Usernames are 3 to 32 characters: a-z, 0-9, _ . -'],
      [{ username: 'Big', permissions: [], serverIds: null }, 400, 'Usernames are 3 to 32 characters: a-z, 0-9, _ . -'],
      [{ username: 'x'.repeat(33), permissions: [], serverIds: null }, 400, 'Usernames are 3 to 32 characters: a-z, 0-9, _ . -'],
      [{ username: 'ben', permissions: [], serverIds: null }, 409, 'That username is taken. Pick another.'],
      [{ username: 'operator', permissions: [], serverIds: null }, 409, 'That username is taken. Pick another.'],
      [{ username: 'hal', permissions: ['root'], serverIds: null }, 400, 'permissions[0] must be one of: bots.manage, servers.manage, requests.view, commands.edit, moderation.edit, events.edit, economy.edit, data.wipe, trackers.edit, users.manage.'],
      [{ username: 'hal', permissions: [], serverIds: [DEMO.servers.oldTribe] }, 400, "One of the servers isn't on this account."],
    ];
    for (const [body, status, error] of cases) {
      const made = await addUser(anna, body);
      assert.deepEqual([made.status, made.error], [status, error], JSON.stringify(body));
    }
  });

  test('a manager gives no more than they have', async () => {
    const made = await addUser(anna, { username: 'mia', permissions: ['users.manage', 'bots.manage'], serverIds: [island, scorched] });
    const mia = (await signInWith('mia', made.token ?? '')).session ?? '';
    const cases: [string, Record<string, unknown>, number][] = [
      ['keys she holds, her servers', { username: 'nia', permissions: ['bots.manage'], serverIds: [island] }, 200],
      ['a key she lacks', { username: 'nib', permissions: ['economy.edit'], serverIds: [island] }, 403],
      ['a server she lacks', { username: 'nic', permissions: [], serverIds: [ragnarok] }, 403],
      ['every server', { username: 'nid', permissions: [], serverIds: null }, 403],
    ];
    for (const [what, body, status] of cases) {
      const answer = await addUser(mia, body);
      assert.equal(answer.status, status, what);
      if (answer.id) await service.call('DELETE', `/account/users/${answer.id}`, { token: mia });
    }

    // Ben holds economy.edit, which Mia lacks: she may change his bots key but not take economy.edit away.
    const ben = { permissions: ['bots.manage', 'requests.view', 'events.edit', 'commands.edit', 'economy.edit'], serverIds: [island, scorched] };
    const edits: [string, Record<string, unknown>, number][] = [
      ['drop bots.manage', { ...ben, permissions: ben.permissions.filter((k) => k !== 'bots.manage') }, 200],
      ['drop economy.edit', { ...ben, permissions: ben.permissions.filter((k) => k !== 'economy.edit') }, 403],
      ['widen to every server', { ...ben, serverIds: null }, 403],
      ['the owner', { disabled: true }, 403],
    ];
    for (const [what, body, status] of edits) {
      const id = what === 'the owner' ? 'usr_anna01' : 'usr_ben002';
      assert.equal((await service.call('PATCH', `/account/users/${id}`, { token: mia, body })).status, status, what);
    }
    assert.equal((await service.call('PATCH', `/account/users/${made.id}`, { token: mia, body: { disabled: true } })).status, 403, 'herself');
    assert.equal((await service.call('POST', '/account/users/usr_ben002/token', { token: mia })).status, 403, 'new tokens: owner only');
    await service.call('DELETE', `/account/users/${made.id}`, { token: anna });
  });

  test('a new token, turning off and removal end the user sessions', async () => {
    const made = await addUser(anna, { username: 'ola', permissions: [], serverIds: null });
    assert.equal(made.status, 200, made.error);
    const target = { id: made.id ?? '', name: 'ola', token: made.token ?? '' };
    const overview = (session: string) => service.call('GET', '/account/overview', { token: session });

    let session = (await signInWith(target.name, target.token)).session ?? '';
    const fresh = await service.call('POST', `/account/users/${target.id}/token`, { token: anna });
    const newToken = (fresh.json as { token: string }).token;
    assert.equal((await overview(session)).status, 401);
    assert.equal((await signInWith(target.name, target.token)).status, 401, 'the old token is refused');

    session = (await signInWith(target.name, newToken)).session ?? '';
    await service.call('PATCH', `/account/users/${target.id}`, { token: anna, body: { disabled: true } });
    const off = await overview(session);
    assert.deepEqual([off.status, (off.json as { error: string }).error], [403, 'user disabled']);
    assert.equal((await signInWith(target.name, newToken)).status, 403);
    await service.call('PATCH', `/account/users/${target.id}`, { token: anna, body: { disabled: false } });

    session = (await signInWith(target.name, newToken)).session ?? '';
    assert.equal((await service.call('DELETE', `/account/users/${target.id}`, { token: anna })).status, 204);
    assert.equal((await overview(session)).status, 401);
    assert.equal((await signInWith(target.name, newToken)).status, 401);

    const changes = (await service.call('GET', '/account/audit?limit=100', { token: anna })).json as { action: string; detail: string }[];
    for (const action of ['user.add', 'user.token', 'user.edit', 'user.delete']) {
      assert.ok(changes.some((change) => change.action === action && change.detail.includes('ola')), action);
    }
  });

  test('the plan limit counts extra users; removal frees a place', async () => {
    const list = async () => (await service.call('GET', '/account/users', { token: anna })).json as UserRow[];
    // The plan allows 5 extra users: fill it up.
    let extra = (await list()).filter((user) => !user.owner).length;
    const added: string[] = [];
    while (extra < 5) {
      const made = await addUser(anna, { username: `fill${extra}`, permissions: [], serverIds: null });
      assert.equal(made.status, 200);
      added.push(made.id ?? '');
      extra += 1;
    }
    const refused = await addUser(anna, { username: 'one.more', permissions: [], serverIds: null });
    assert.deepEqual([refused.status, refused.error], [403, "Your plan's user limit is reached."]);
    assert.equal((await service.call('DELETE', `/account/users/${added[0]}`, { token: anna })).status, 204);
    assert.equal((await addUser(anna, { username: 'one.more', permissions: [], serverIds: null })).status, 200);
  });
});
