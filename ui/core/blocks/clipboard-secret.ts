// Copies a secret to the clipboard and takes it out again after a minute, unless the user copied something else
// meanwhile. The clean-up timer belongs to this module, not to the element that offered the copy: closing the
// reveal must not leave the secret behind.

export const clipboardClearDelayMs = 60_000;

function clipboard(): Clipboard | null {
  return typeof navigator !== 'undefined' && navigator.clipboard ? navigator.clipboard : null;
}

async function clearIfStill(secret: string): Promise<void> {
  try {
    const board = clipboard();
    if (!board) return;
    if ((await board.readText()) === secret) await board.writeText('');
  } catch {
    // The clipboard may refuse to be read; then it is left as it is.
  }
}

/** Writes the secret to the clipboard; resolves true once it is there. */
export async function copySecret(secret: string): Promise<boolean> {
  const board = clipboard();
  if (!board) return false;
  try {
    await board.writeText(secret);
  } catch {
    return false;
  }
  setTimeout(() => void clearIfStill(secret), clipboardClearDelayMs);
  return true;
}
