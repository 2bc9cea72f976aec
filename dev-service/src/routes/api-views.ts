import type { DeliveryOptions } from '../api/webhook-delivery.ts';
import type { EventRunner } from '../events/runner.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import type { ApiWebhookRecord } from '../store/api.ts';

/** What the owner's API routes and the public `/v1` routes both need. */
export interface ApiRouteOptions {
  readonly box: SecretBox;
  readonly delivery: DeliveryOptions;
  /** Runs hunts and giveaways for `/v1` callers with `events.run`. */
  readonly events: EventRunner;
}

export function webhookView(hook: ApiWebhookRecord) {
  return { id: hook.id, url: hook.url, events: [...hook.events], key: hook.key, disabled: hook.disabled, failures: hook.failures, lastError: hook.lastError };
}
