import { createContext, useContext } from 'react';
import type { SavedSignIn, Session } from './session-record.ts';

export interface SessionContextValue {
  session: Session | null;
  /** Why the user was signed out; shown on the sign-in screen. */
  notice: string | null;
  /** The service base URL. */
  backend: string;
  saved: SavedSignIn | null;
  login: (username: string, token: string, remember: boolean) => Promise<void>;
  logout: () => void;
  forgetSaved: () => void;
  accountDeleted: () => void;
}

export const SessionContext = createContext<SessionContextValue | null>(null);

export function useSession(): SessionContextValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error('useSession outside SessionProvider');
  return value;
}
