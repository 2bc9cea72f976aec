import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { TestService } from './harness.ts';

/** The demo tokens a freshly started service prints, by user name. */
async function tokensOfAStart(seed: number | undefined): Promise<Map<string, string>> {
  const service = await TestService.start({ seed });
  try {
    return new Map(service.service.demoSignIns.map((entry) => [entry.username, entry.token]));
  } finally {
    await service.close();
  }
}

describe('demo tokens', () => {
  test('the same seed gives the same tokens on every start; another seed gives other ones', async () => {
    const first = await tokensOfAStart(11);
    const again = await tokensOfAStart(11);
    const other = await tokensOfAStart(12);
    assert.deepEqual(again, first);
    assert.equal(new Set(first.values()).size, first.size, 'no two users share a token');
    for (const [username, token] of first) {
      assert.match(token, /^fwu_[A-Za-z0-9_-]{43}$/, 'prefixed, full strength, valid in a subprotocol');
      assert.notEqual(other.get(username), token, `${username} with another seed`);
    }
    assert.deepEqual(await tokensOfAStart(undefined), await tokensOfAStart(undefined), 'the default seed is fixed');
  });

  test('a token printed by one start signs in on the next one, also after a reset', async () => {
    const printed = await tokensOfAStart(21);
    const service = await TestService.start({ seed: 21 });
    try {
      for (const round of ['after the restart', 'after a reset']) {
        const answer = await service.call('POST', '/auth/session', { body: { username: 'anna', token: printed.get('anna') } });
        assert.equal(answer.status, 200, round);
        await service.control('/reset');
      }
    } finally {
      await service.close();
    }
  });
});
