// What a failed sign-in tells the user.
import { buildSettings } from '../build-settings.ts';

export const unreachableServiceMessage =
  `Can't reach the ${buildSettings.displayName} server. Check your internet connection and try again.`;
export const wrongTokenMessage = 'Wrong username or token. If your token was changed, paste the new one.';

const transportFailureTexts = ['failed to fetch', 'networkerror', 'load failed'];

export function signInFailureMessage(errorText: string): string {
  const text = errorText.toLowerCase();
  if (transportFailureTexts.some((needle) => text.includes(needle))) return unreachableServiceMessage;
  if (text.includes('wrong username or token')) return wrongTokenMessage;
  return errorText;
}
