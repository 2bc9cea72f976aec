/**
 * A Discord webhook address, whole: https, one of Discord's six web hosts (discord.com and discordapp.com, bare or
 * under ptb. or canary.), "/api/webhooks/", the numeric id, "/", the token. Nothing may follow the token. Test the
 * trimmed text; screens that refuse to save an invalid address test the stored text as it is.
 */
export const discordWebhookPattern = /^https:\/\/(?:(?:ptb|canary)\.)?discord(?:app)?\.com\/api\/webhooks\/[0-9]+\/[A-Za-z0-9_-]+$/;

/** Whether the text, blanks around it removed, is a Discord webhook address. */
export function isDiscordWebhook(text: string): boolean {
  return discordWebhookPattern.test(text.trim());
}

export const webhookTexts = {
  label: 'Discord webhook URL',
  placeholder: 'https://discord.com/api/webhooks/…',
  sendTest: 'Send test',
  notAWebhook: "That isn't a Discord webhook URL (Channel settings → Integrations → Webhooks).",
  sent: 'Sent. Check the channel.',
  defaultEmptyHint: 'Leave empty to run it without posting to Discord.',
  defaultEndpoint: '/account/events/test-webhook',
  storedHidden: 'A webhook is set. Only users who may change it can see its address.',
} as const;
