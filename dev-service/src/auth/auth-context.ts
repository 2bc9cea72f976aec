import type { Account, Session, User } from '../store/types.ts';

/** Who is calling, once the bearer token has been checked. */
export interface AuthContext {
  readonly token: string;
  readonly session: Session;
  readonly user: User;
  readonly account: Account | null;
}

export interface AccountAuth extends AuthContext {
  readonly account: Account;
}
