/**
 * A Discord webhook address, whole and nothing else: https, one of Discord's six web hosts (discord.com and
 * discordapp.com, bare or under ptb. or canary.), "/api/webhooks/{id}/{token}". No port, user, query or fragment can
 * pass, so a post through it can only ever reach Discord (or, in test mode, the test's receiver).
 */
const DISCORD_WEBHOOK = /^https:\/\/((?:(?:ptb|canary)\.)?discord(?:app)?\.com)\/api\/webhooks\/([0-9]{1,30})\/([A-Za-z0-9_-]{1,200})$/;

export interface WebhookAddress {
  readonly host: string;
  readonly id: string;
  /** The secret part: never logged or sent back. */
  readonly token: string;
}

/** The address in the text (blanks around it removed), or null when the text is not exactly a Discord webhook. */
export function parseDiscordWebhook(text: string): WebhookAddress | null {
  const match = DISCORD_WEBHOOK.exec(text.trim());
  if (!match) return null;
  const [, host, id, token] = match as unknown as [string, string, string, string];
  return { host, id, token };
}

/** The address without its token, for logs and reports. */
export function shownAddress(address: WebhookAddress): string {
  return `https://${address.host}/api/webhooks/${address.id}/…`;
}
