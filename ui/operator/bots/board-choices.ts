import type { AccountEntry } from '../accounts-list.ts';
import type { CustomerServer } from './board-types.ts';

// The side panel's drop-down entries, worked out from the loaded lists.

export interface Choice {
  readonly value: string;
  readonly label: string;
  readonly disabled: boolean;
}

export const POOL_CHOICE = 'In the pool (no customer)';
export const NO_SERVER_CHOICE = 'Not on a server';

/** The pool first, then every customer in the order answered; a turned-off one marked " (off)". */
export function customerChoices(accounts: readonly AccountEntry[]): Choice[] {
  return [
    { value: '', label: POOL_CHOICE, disabled: false },
    ...accounts.map((account) => ({ value: account.id, label: account.disabled ? `${account.name} (off)` : account.name, disabled: false })),
  ];
}

/**
 * "Not on a server" first, then the customer's servers. One that another bot is on, or that is not on Nitrado, cannot
 * be chosen (not on Nitrado even when it is the bot's own); a known Nitrado status other than "started" is shown.
 */
export function serverChoices(servers: readonly CustomerServer[], botId: string): Choice[] {
  return [
    { value: '', label: NO_SERVER_CHOICE, disabled: false },
    ...servers.map((server) => {
      if (server.instances.some((instance) => instance.id !== botId)) {
        return { value: server.id, label: `${server.name} (has a bot)`, disabled: true };
      }
      if (server.nitradoServiceId === '') return { value: server.id, label: `${server.name} (not on Nitrado)`, disabled: true };
      const status = server.nitradoStatus !== '' && server.nitradoStatus !== 'started' ? ` (${server.nitradoStatus})` : '';
      return { value: server.id, label: server.name + status, disabled: false };
    }),
  ];
}
