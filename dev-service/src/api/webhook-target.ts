import { lookup } from 'node:dns/promises';
import { isIP } from 'node:net';
import { isPublicAddress } from './ip-address.ts';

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
  if (answers.some((answer) => !isPublicAddress(answer.address))) throw new WebhookAddressError(WEBHOOK_TEXTS.privateAddress);
  const first = answers[0] as { address: string; family: number };
  return { url, address: first.address, family: first.family === 6 ? 6 : 4 };
}
