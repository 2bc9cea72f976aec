import { HttpError } from '../http/errors.ts';
import { shownAddress, type WebhookAddress } from './webhook-address.ts';

/** A post to Discord gives up after this long. */
export const DISCORD_TIMEOUT_MS = 10_000;

export const DISCORD_TEXTS = {
  redirected: 'Discord answered with a redirect, which is not followed. Check the webhook URL.',
  unknownWebhook: "Discord doesn't know this webhook. Check the URL, or make a new webhook in the channel's settings.",
  rateLimited: 'Discord is slowing down posts to this webhook. Try again in a minute.',
  unreachable: "Couldn't reach Discord. Try again.",
  refused: (status: number) => `Discord refused the post (${status}).`,
} as const;

/** What a post did: sent, or (with nowhere to send it) only reported. */
export type PostOutcome =
  | { readonly posted: true }
  | { readonly posted: false; readonly wouldPost: { readonly to: string; readonly body: unknown } };

/**
 * Sends the service's posts to Discord webhooks. The local service never reaches Discord itself: in test mode a test
 * may name a receiver on 127.0.0.1 that gets each post at the webhook's path; otherwise a post is reported (one line,
 * without the token) and answered with what would have gone. Redirects are never followed, so a post can reach no
 * other address.
 */
export class DiscordPoster {
  private receiver: string | null = null;

  constructor(private readonly report: (line: string) => void = (line) => console.log(line)) {}

  /** Test mode: where posts go instead of Discord ("http://127.0.0.1:{port}"), or null to report them again. */
  useReceiver(receiver: string | null): void {
    this.receiver = receiver;
  }

  async post(address: WebhookAddress, body: unknown): Promise<PostOutcome> {
    if (this.receiver === null) {
      this.report(`dev-service: would post to the Discord webhook ${shownAddress(address)}: ${JSON.stringify(body)}`);
      return { posted: false, wouldPost: { to: shownAddress(address), body } };
    }
    const target = `${this.receiver}/api/webhooks/${encodeURIComponent(address.id)}/${encodeURIComponent(address.token)}`;
    let response: Response;
    try {
      response = await fetch(target, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(body),
        redirect: 'manual',
        signal: AbortSignal.timeout(DISCORD_TIMEOUT_MS),
      });
    } catch {
      throw new HttpError(502, DISCORD_TEXTS.unreachable);
    }
    // The answer's body is not needed; dropping it frees the connection.
    await response.body?.cancel();
    if (response.status >= 200 && response.status < 300) return { posted: true };
    if (response.status >= 300 && response.status < 400) throw new HttpError(502, DISCORD_TEXTS.redirected);
    if (response.status === 401 || response.status === 404) throw new HttpError(502, DISCORD_TEXTS.unknownWebhook);
    if (response.status === 429) throw new HttpError(502, DISCORD_TEXTS.rateLimited);
    throw new HttpError(502, DISCORD_TEXTS.refused(response.status));
  }
}
