// Identifies this installation to the service at sign-in; made once and kept for good.

export const deviceIdStorageKey = 'quillon.device.v1';

function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // randomUUID exists only in secure contexts; build the same version-4 form from random bytes otherwise.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = ((bytes[6] ?? 0) & 0x0f) | 0x40;
  bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** The device id, created on first need; null when local storage is unavailable. */
export function readDeviceId(): string | null {
  try {
    const stored = localStorage.getItem(deviceIdStorageKey);
    if (stored) return stored;
    const created = `d-${randomUuid()}`;
    localStorage.setItem(deviceIdStorageKey, created);
    return created;
  } catch {
    return null;
  }
}
