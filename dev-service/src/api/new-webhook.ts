import { randomBytes } from 'node:crypto';
import type { Deps } from '../deps.ts';
import { badRequest, conflict } from '../http/errors.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import { MAX_WEBHOOKS, WEBHOOK_EVENTS, WEBHOOK_SECRET_PREFIX, type WebhookEvent } from './api-scopes.ts';
import type { DeliveryOptions } from './webhook-delivery.ts';
import { checkWebhookAddress, WebhookAddressError } from './webhook-target.ts';

export const NEW_WEBHOOK_TEXTS = {
  noEvents: 'Pick at least one event.',
  limit: `An account can have up to ${MAX_WEBHOOKS} webhooks.`,
} as const;

export interface NewWebhook {
  readonly accountId: string;
  readonly url: string;
  readonly events: readonly WebhookEvent[];
  /** The key it is made through (name and id), or null when made in the app. */
  readonly key: { readonly id: string; readonly name: string } | null;
}

/**
 * Checks and stores a new outgoing webhook, the same way from the app and from `/v1`: the address passes the https
 * and public-address checks (the tests' one receiver aside), then a fresh secret is sealed and answered once.
 */
export async function addWebhook(deps: Deps, box: SecretBox, delivery: DeliveryOptions, input: NewWebhook): Promise<{ id: string; secret: string }> {
  const { store } = deps;
  if (input.events.length === 0) throw badRequest(NEW_WEBHOOK_TEXTS.noEvents);
  const testReceiver = delivery.testReceiver ? new URL(delivery.testReceiver).origin : null;
  let origin: string | null = null;
  try {
    origin = new URL(input.url).origin;
  } catch {
    origin = null;
  }
  if (origin === null || origin !== testReceiver) {
    try {
      await checkWebhookAddress(input.url, delivery.resolve);
    } catch (error) {
      if (error instanceof WebhookAddressError) throw badRequest(error.message);
      throw error;
    }
  }
  if (store.api.webhooksOf(input.accountId).length >= MAX_WEBHOOKS) throw conflict(NEW_WEBHOOK_TEXTS.limit);
  const secret = WEBHOOK_SECRET_PREFIX + randomBytes(24).toString('base64url');
  const hook = store.api.addWebhook(
    {
      accountId: input.accountId,
      url: input.url,
      events: WEBHOOK_EVENTS.filter((event) => input.events.includes(event)),
      key: input.key?.name ?? null,
      ...(input.key ? { keyId: input.key.id } : {}),
      createdAt: deps.clock.now(),
      disabled: false,
      failures: 0,
      lastError: null,
    },
    box.seal(secret),
  );
  return { id: hook.id, secret };
}
