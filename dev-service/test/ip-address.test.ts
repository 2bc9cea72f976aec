import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkWebhookAddress, WEBHOOK_TEXTS, type Resolve } from '../src/api/webhook-target.ts';
import { TestService } from './harness.ts';

const refused = WEBHOOK_TEXTS.privateAddress;

/** Resolves every host name to the addresses given, as DNS would. */
const resolvesTo = (...addresses: string[]): Resolve => () => Promise.resolve(addresses.map((address) => ({ address, family: address.includes(':') ? 6 : 4 })));

async function outcome(url: string, resolve?: Resolve): Promise<string> {
  try {
    const target = await checkWebhookAddress(url, resolve);
    return `ok ${target.address}`;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

describe('webhook addresses', () => {
  test('public addresses pass in every notation, private and local ones are refused in every notation', async () => {
    const cases: [string, string][] = [
      // Public IPv4, written plainly and in the other forms a web address may take.
      ['https://1.1.1.1/x', 'ok 1.1.1.1'],
      ['https://16843009/x', 'ok 1.1.1.1'],
      ['https://0x01010101/x', 'ok 1.1.1.1'],
      ['https://1.1.257/x', 'ok 1.1.1.1'],
      ['https://[::ffff:1.1.1.1]/x', 'ok ::ffff:101:101'],
      ['https://[64:ff9b::1.1.1.1]/x', 'ok 64:ff9b::101:101'],
      ['https://[2002:101:101::1]/x', 'ok 2002:101:101::1'],
      ['https://[2606:4700:4700::1111]/x', 'ok 2606:4700:4700::1111'],
      // Loopback, private, link-local, shared, reserved and multicast.
      ['https://127.0.0.1/x', refused],
      ['https://2130706433/x', refused],
      ['https://0x7f.1/x', refused],
      ['https://017700000001/x', refused],
      ['https://127.1/x', refused],
      ['https://0.0.0.0/x', refused],
      ['https://10.1.2.3/x', refused],
      ['https://172.16.0.9/x', refused],
      ['https://192.168.1.1/x', refused],
      ['https://100.64.0.1/x', refused],
      ['https://169.254.169.254/latest/meta-data', refused],
      ['https://192.0.2.10/x', refused],
      ['https://224.0.0.1/x', refused],
      ['https://255.255.255.255/x', refused],
      ['https://[::1]/x', refused],
      ['https://[::]/x', refused],
      ['https://[fe80::1]/x', refused],
      ['https://[fd12:3456::1]/x', refused],
      ['https://[ff02::1]/x', refused],
      ['https://[2001:db8::1]/x', refused],
      // IPv6 forms that carry a loopback or private IPv4 address.
      ['https://[::ffff:127.0.0.1]/x', refused],
      ['https://[::ffff:7f00:1]/x', refused],
      ['https://[::ffff:192.168.1.1]/x', refused],
      ['https://[::ffff:0:10.0.0.1]/x', refused],
      ['https://[::127.0.0.1]/x', refused],
      ['https://[::10.0.0.1]/x', refused],
      ['https://[2002:7f00:1::]/x', refused],
      ['https://[2002:a00:1::1]/x', refused],
      ['https://[64:ff9b::7f00:1]/x', refused],
      ['https://[64:ff9b::169.254.169.254]/x', refused],
      ['https://[64:ff9b:1::1]/x', refused],
      ['https://[2001::1]/x', refused],
    ];
    for (const [url, expected] of cases) assert.equal(await outcome(url), expected, url);
  });

  test('a host name is judged by every address it resolves to', async () => {
    const cases: [Resolve, string][] = [
      [resolvesTo('93.184.215.14'), 'ok 93.184.215.14'],
      [resolvesTo('93.184.215.14', '2606:2800:21f:cb07:6820:80da:af6b:8b2c'), 'ok 93.184.215.14'],
      [resolvesTo('93.184.215.14', '10.0.0.5'), refused],
      [resolvesTo('::ffff:127.0.0.1'), refused],
      [resolvesTo('64:ff9b::a00:1'), refused],
      [resolvesTo(), WEBHOOK_TEXTS.unresolved],
    ];
    for (const [resolve, expected] of cases) assert.equal(await outcome('https://hooks.example.com/x', resolve), expected);
  });
});

describe("an API key's allowed addresses", () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.close());

  test('an entry written as an IPv4-mapped IPv6 address lets the caller it names in, and only that one', async () => {
    const anna = await service.signIn('anna');
    const statusWith = async (ipAllow: string[]) => {
      const made = await service.call('POST', '/account/api-keys', { token: anna, body: { name: ipAllow.join(' '), scopes: ['players.read'], serverIds: null, ipAllow } });
      assert.equal(made.status, 200, made.text);
      return (await service.call('GET', '/v1/servers', { token: (made.json as { token: string }).token })).status;
    };
    assert.equal(await statusWith(['::ffff:127.0.0.1']), 200);
    assert.equal(await statusWith(['::ffff:7f00:1']), 200);
    assert.equal(await statusWith(['127.0.0.1']), 200);
    assert.equal(await statusWith(['::ffff:127.0.0.2', '203.0.113.7']), 403);
  });
});
