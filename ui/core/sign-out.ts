// Ending the session from anywhere (a refused request, the live feed, a timer), with the notice that says why.

export type SignOutReason = 'user disabled' | 'account disabled' | 'plan expired' | 'idle' | 'expired';

const notices: Record<SignOutReason, string> = {
  'user disabled': 'Your user has been turned off. Ask your account owner.',
  'account disabled': 'This account has been turned off.',
  'plan expired': "This account's plan has ended.",
  idle: 'You were signed out after 2 hours without using the app.',
  expired: 'Your sign-in ran out (it lasts 12 hours). Sign in again.',
};

export const defaultSignOutNotice = "You've been signed out. Your token may have been changed. Sign in again.";

export const accountDeletedNotice = 'Your account has been deleted.';

export function isSignOutReason(code: unknown): code is SignOutReason {
  return typeof code === 'string' && Object.hasOwn(notices, code);
}

/** The notice for a reason code; any other code, or none, gets the default notice. */
export function signOutNotice(reason: string | null | undefined): string {
  return isSignOutReason(reason) ? notices[reason] : defaultSignOutNotice;
}

type SignOutHandler = (reason: string | null) => void;

let activeHandler: SignOutHandler | null = null;

/** Used by the session provider while it runs; returns the function that unregisters it. */
export function registerSignOutHandler(handler: SignOutHandler): () => void {
  activeHandler = handler;
  return () => {
    if (activeHandler === handler) activeHandler = null;
  };
}

/** Ends the current session with the notice for `reason`. Does nothing while no session provider runs. */
export function forceSignOut(reason?: string | null): void {
  activeHandler?.(reason ?? null);
}
