import { lookup } from 'node:dns/promises';
import { BlockList, isIP } from 'node:net';

/** Addresses a webhook may never reach: this machine, private networks, link-local (cloud metadata) and the like. */
const BLOCKED = new BlockList();
for (const [net, bits] of [
  ['0.0.0.0', 8], ['10.0.0.0', 8], ['100.64.0.0', 10], ['127.0.0.0', 8], ['169.254.0.0', 16], ['172.16.0.0', 12],
  ['192.0.0.0', 24], ['192.0.2.0', 24], ['192.168.0.0', 16], ['198.18.0.0', 15], ['198.51.100.0', 24],
  ['203.0.113.0', 24], ['224.0.0.0', 4], ['240.0.0.0', 4],
] as const) BLOCKED.addSubnet(net, bits, 'ipv4');
for (const [net, bits] of [
  ['::', 128], ['::1', 128], ['::ffff:0:0', 96], ['64:ff9b::', 96], ['100::', 64], ['2001:db8::', 32], ['fc00::', 7],
  ['fe80::', 10], ['ff00::', 8],
] as const) BLOCKED.addSubnet(net, bits, 'ipv6');

export const WEBHOOK_TEXTS = {
  notAnAddress: "That isn't a web address.",
  httpsOnly: 'Webhook addresses must start with https://.',
  credentials: "Webhook addresses can't hold a user name or password.",
  unresolved: "That address's host can't be found.",
  privateAddress: "That address points to a private or local network, which webhooks can't reach.",
} as const;

export class WebhookAddressError extends Error {}

/** A checked webhook target: where to connect, pinned to the addresses that passed the check. */
export interface WebhookTarget {
  readonly url: URL;
  readonly address: string;
  readonly family: 4 | 6;
}

function blocked(address: string): boolean {
  const family = isIP(address);
  if (family === 0) return true;
  // An IPv4 address written as IPv6 (::ffff:10.0.0.1) is judged as the IPv4 address it is.
  const mapped = /^::ffff:(\d+\.\d+\.\d+\.\d+)$/i.exec(address)?.[1];
  if (mapped) return BLOCKED.check(mapped, 'ipv4');
  return BLOCKED.check(address, family === 4 ? 'ipv4' : 'ipv6');
}

export type Resolve = (host: string) => Promise<{ address: string; family: number }[]>;

const systemResolve: Resolve = (host) => lookup(host, { all: true, verbatim: true });

/**
 * Checks a webhook address before it is saved and again before every delivery: https only, no user name or
 * password, and every address the host resolves to must be public (one private answer refuses the whole host, so a
 * name that resolves both ways cannot slip through). The delivery then connects to the checked address only.
 */
export async function checkWebhookAddress(text: string, resolve: Resolve = systemResolve): Promise<WebhookTarget> {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new WebhookAddressError(WEBHOOK_TEXTS.notAnAddress);
  }
  if (url.protocol !== 'https:') throw new WebhookAddressError(WEBHOOK_TEXTS.httpsOnly);
  if (url.username !== '' || url.password !== '') throw new WebhookAddressError(WEBHOOK_TEXTS.credentials);
  const host = url.hostname.replace(/^\[(.*)\]$/, '$1');
  let answers: { address: string; family: number }[];
  if (isIP(host) !== 0) answers = [{ address: host, family: isIP(host) }];
  else {
    try {
      answers = await resolve(host);
    } catch {
      throw new WebhookAddressError(WEBHOOK_TEXTS.unresolved);
    }
  }
  if (answers.length === 0) throw new WebhookAddressError(WEBHOOK_TEXTS.unresolved);
  if (answers.some((answer) => blocked(answer.address))) throw new WebhookAddressError(WEBHOOK_TEXTS.privateAddress);
  const first = answers[0] as { address: string; family: number };
  return { url, address: first.address, family: first.family === 6 ? 6 : 4 };
}
