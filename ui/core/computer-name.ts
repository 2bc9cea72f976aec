import { callCommand, isInsideHost } from './host-bridge.ts';

/** The computer's name as the host knows it, or null; never fails. */
export async function readComputerName(): Promise<string | null> {
  if (!isInsideHost()) return null;
  try {
    const name = await callCommand('computer_name');
    return typeof name === 'string' && name !== '' ? name : null;
  } catch {
    return null;
  }
}
