import { describe, expect, it, vi } from 'vitest';
import { forceSignOut, registerSignOutHandler, signOutNotice } from './sign-out.ts';

describe('sign-out notices', () => {
  it.each([
    ['user disabled', 'Your user has been turned off. Ask your account owner.'],
    ['account disabled', 'This account has been turned off.'],
    ['plan expired', "This account's plan has ended."],
    ['idle', 'You were signed out after 2 hours without using the app.'],
    ['expired', 'Your sign-in ran out (it lasts 12 hours). Sign in again.'],
    ['token revoked', "You've been signed out. Your token may have been changed. Sign in again."],
    ['toString', "You've been signed out. Your token may have been changed. Sign in again."],
    [null, "You've been signed out. Your token may have been changed. Sign in again."],
  ])('%s', (reason, notice) => {
    expect(signOutNotice(reason)).toBe(notice);
  });
});

describe('forceSignOut', () => {
  it('does nothing while no session provider runs, and reaches the one that runs', () => {
    expect(() => forceSignOut('idle')).not.toThrow();
    const handler = vi.fn();
    const unregister = registerSignOutHandler(handler);
    forceSignOut('plan expired');
    forceSignOut();
    unregister();
    forceSignOut('idle');
    expect(handler.mock.calls).toEqual([['plan expired'], [null]]);
  });
});
