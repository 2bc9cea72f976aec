import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import type { SignInAttempt } from '../store.ts';

/**
 * Tells the account's Discord channel of an accepted sign-in from a device the user had not used, so a shared or
 * leaked token shows at once. The post never holds back the sign-in: it runs after the answer and a failure is only
 * reported. Names are the users' own texts, so the post mentions nobody.
 */
export function alertNewDevice(deps: Deps, attempt: SignInAttempt, report: (line: string) => void): void {
  if (!attempt.ok || !attempt.newDevice || attempt.accountId === null) return;
  const url = deps.store.history.signInAlertOf(attempt.accountId);
  const address = url === null ? null : parseDiscordWebhook(url);
  if (!address) return;
  const device = attempt.deviceName ?? 'an unnamed computer';
  const content = `New device: ${attempt.username} signed in from ${device}${attempt.ip ? ` (${attempt.ip})` : ''}.`;
  deps.discord.post(address, { content, allowed_mentions: { parse: [] } }).catch((error: unknown) => {
    report(`dev-service: the sign-in alert was not posted: ${error instanceof Error ? error.message : String(error)}`);
  });
}
