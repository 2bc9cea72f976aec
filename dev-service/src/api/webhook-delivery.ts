import { createHmac } from 'node:crypto';
import { request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { checkWebhookAddress, WebhookAddressError, type Resolve } from './webhook-target.ts';

/** Header names of a delivery; the README documents them for the customers' developers. */
export const SIGNATURE_HEADER = 'x-quillon-signature';
export const TIMESTAMP_HEADER = 'x-quillon-timestamp';
export const EVENT_HEADER = 'x-quillon-event';

/**
 * The whole of one attempt (connecting, the answer's headers and its body) must be done within this; a receiver
 * that trickles its answer cannot hold a delivery slot any longer.
 */
export const DELIVERY_DEADLINE_MS = 10_000;

export const DELIVERY_TEXTS = {
  tooSlow: (ms: number) => `The address took longer than ${ms / 1000} s to answer.`,
} as const;

type LookupCallback = (error: null, address: string | { address: string; family: number }[], family?: number) => void;

/** A resolver that only ever answers the checked address, so the connection cannot be pointed elsewhere. */
function pinnedLookup(pinned: { address: string; family: 4 | 6 }) {
  return (_host: string, options: { all?: boolean }, callback: LookupCallback) => {
    if (options.all) callback(null, [{ address: pinned.address, family: pinned.family }]);
    else callback(null, pinned.address, pinned.family);
  };
}

/** HMAC-SHA256 over "{timestamp}.{body}" with the webhook's secret, as "sha256={hex}". */
export function webhookSignature(secret: string, timestamp: string, body: string): string {
  return `sha256=${createHmac('sha256', secret).update(`${timestamp}.${body}`, 'utf8').digest('hex')}`;
}

export type DeliveryResult = { ok: true } | { ok: false; error: string };

export interface DeliveryOptions {
  readonly resolve?: Resolve;
  /**
   * Tests only: one exact origin (e.g. "http://127.0.0.1:5123") that is reached as it is, without the https and
   * address checks. Nothing else ever is.
   */
  readonly testReceiver?: string | null;
  /** How long the whole attempt may take (tests give a short one). */
  readonly deadlineMs?: number;
  /** Ends the attempt early (the dispatcher's own deadline); it then fails as too slow. */
  readonly signal?: AbortSignal;
}

/**
 * Posts one signed event. The host is checked again at delivery (it may resolve elsewhere since it was saved) and
 * the connection goes to the checked address; a redirect counts as a failure and is never followed.
 */
export async function deliverWebhook(
  address: string,
  secret: string,
  event: string,
  payload: unknown,
  now: number,
  options: DeliveryOptions = {},
): Promise<DeliveryResult> {
  const body = JSON.stringify({ event, at: new Date(now).toISOString(), data: payload });
  const timestamp = String(Math.floor(now / 1000));
  const headers = {
    'content-type': 'application/json',
    'user-agent': 'Quillon-Webhooks/1',
    [EVENT_HEADER]: event,
    [TIMESTAMP_HEADER]: timestamp,
    [SIGNATURE_HEADER]: webhookSignature(secret, timestamp, body),
  };
  let url: URL;
  let pinned: { address: string; family: 4 | 6 } | null = null;
  const test = options.testReceiver ? new URL(options.testReceiver) : null;
  try {
    const parsed = new URL(address);
    if (test && parsed.origin === test.origin) url = parsed;
    else {
      const target = await checkWebhookAddress(address, options.resolve);
      url = target.url;
      pinned = { address: target.address, family: target.family };
    }
  } catch (error) {
    return { ok: false, error: error instanceof WebhookAddressError ? error.message : "That isn't a web address." };
  }
  const deadlineMs = options.deadlineMs ?? DELIVERY_DEADLINE_MS;
  return new Promise<DeliveryResult>((resolve) => {
    let settled = false;
    const finish = (result: DeliveryResult) => {
      if (settled) return;
      settled = true;
      clearTimeout(deadline);
      options.signal?.removeEventListener('abort', tooSlow);
      resolve(result);
    };
    const send = url.protocol === 'https:' ? httpsRequest : httpRequest;
    const req = send(
      url,
      {
        method: 'POST',
        headers: { ...headers, 'content-length': Buffer.byteLength(body) },
        timeout: deadlineMs,
        ...(pinned ? { lookup: pinnedLookup(pinned) } : {}),
      },
      (res) => {
        const status = res.statusCode ?? 0;
        const result: DeliveryResult =
          status >= 200 && status < 300 ? { ok: true }
          : status >= 300 && status < 400 ? { ok: false, error: `The address answered a redirect (${status}); redirects are not followed.` }
          : { ok: false, error: `The address answered ${status}.` };
        // The attempt ends with the answer's body, which is read and dropped.
        res.on('end', () => finish(result));
        res.on('error', (error) => finish({ ok: false, error: `The delivery failed: ${error.message}` }));
        res.resume();
      },
    );
    function tooSlow() {
      finish({ ok: false, error: DELIVERY_TEXTS.tooSlow(deadlineMs) });
      req.destroy();
    }
    const deadline = setTimeout(tooSlow, deadlineMs);
    deadline.unref();
    if (options.signal?.aborted) tooSlow();
    options.signal?.addEventListener('abort', tooSlow, { once: true });
    req.on('timeout', tooSlow);
    req.on('error', (error) => finish({ ok: false, error: `The delivery failed: ${error.message}` }));
    req.end(body);
  });
}
