// This device's notification settings, kept in local storage: the account's bots notify unless switched off;
// the operators' fleet only when switched on.

export const notificationSettingsKey = 'quillon.notifications.v1';

/** The "needs attention" states of the bot vocabulary, by their labels. */
export const attentionStates = ['Crashed', 'Offline'] as const;
export type AttentionState = (typeof attentionStates)[number];

export interface NotificationSettings {
  /** Desktop notifications for the account's bots. */
  readonly enabled: boolean;
  /** Which states notify. */
  readonly states: Readonly<Record<AttentionState, boolean>>;
  /** No notification between `from` and `to` (local time, minutes after midnight; over midnight when from > to). */
  readonly quiet: { readonly on: boolean; readonly from: number; readonly to: number };
  /** Operators: PCs disconnected and pool bots crashed over the whole fleet. */
  readonly fleet: boolean;
}

export const defaultNotificationSettings: NotificationSettings = {
  enabled: true,
  states: { Crashed: true, Offline: true },
  quiet: { on: false, from: 22 * 60, to: 7 * 60 },
  fleet: false,
};

const minutesOfDay = (value: unknown, fallback: number) =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 && value < 24 * 60 ? value : fallback;

const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

/** The stored settings, each field that is missing or damaged taking its default. */
export function readNotificationSettings(): NotificationSettings {
  let stored: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(notificationSettingsKey) ?? '{}');
    if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) stored = parsed as Record<string, unknown>;
  } catch {
    // Unreadable: the defaults.
  }
  const d = defaultNotificationSettings;
  const states = (stored.states ?? {}) as Record<string, unknown>;
  const quiet = (stored.quiet ?? {}) as Record<string, unknown>;
  return {
    enabled: flag(stored.enabled, d.enabled),
    states: { Crashed: flag(states.Crashed, d.states.Crashed), Offline: flag(states.Offline, d.states.Offline) },
    quiet: { on: flag(quiet.on, d.quiet.on), from: minutesOfDay(quiet.from, d.quiet.from), to: minutesOfDay(quiet.to, d.quiet.to) },
    fleet: flag(stored.fleet, d.fleet),
  };
}

const listeners = new Set<() => void>();

export function writeNotificationSettings(settings: NotificationSettings): void {
  try {
    localStorage.setItem(notificationSettingsKey, JSON.stringify(settings));
  } catch {
    // Storage refused: the change lasts while the program runs.
  }
  current = settings;
  for (const listener of listeners) listener();
}

let current: NotificationSettings | null = null;

/** For `useSyncExternalStore`: the settings as last read or written. */
export function notificationSettings(): NotificationSettings {
  current ??= readNotificationSettings();
  return current;
}

export function subscribeNotificationSettings(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forgets the settings read, so the next read comes from storage (tests start afresh). */
export function resetNotificationSettings(): void {
  current = null;
}

/** Whether `at` (local time) falls in the quiet hours. */
export function inQuietHours(settings: NotificationSettings, at: Date): boolean {
  const { on, from, to } = settings.quiet;
  if (!on || from === to) return false;
  const minute = at.getHours() * 60 + at.getMinutes();
  return from < to ? minute >= from && minute < to : minute >= from || minute < to;
}
