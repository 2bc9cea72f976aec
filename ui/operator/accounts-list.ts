import { useServiceData, type Loaded, type LoadOptions } from '../core/use-service-data.ts';

export const ACCOUNTS_PATH = '/admin/accounts';

/** One customer account as the operator screens see it. */
export interface AccountEntry {
  readonly id: string;
  readonly name: string;
  /** The owner's user name; null when the account has no owner. */
  readonly owner: string | null;
  readonly plan: string;
  /** End of the plan as an ISO time; null for no end. */
  readonly expiresAt: string | null;
  /** Whole days until `expiresAt`, 0 once the plan has ended; null without an end. */
  readonly daysLeft: number | null;
  readonly instancesUsed: number;
  readonly maxInstances: number;
  readonly maxUsers: number;
  /** Turned off: nobody on it can sign in. */
  readonly disabled: boolean;
}

/** Every customer account, in the service's order: the accounts screen, the bot board's customers, the sign-ins filter. */
export function useAccountsList(options: LoadOptions = {}): Loaded<readonly AccountEntry[]> {
  return useServiceData<readonly AccountEntry[]>(ACCOUNTS_PATH, options);
}
