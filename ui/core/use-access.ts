import { useMemo } from 'react';
import { accessOf, type Access } from './access.ts';
import { useSession } from './session-context.ts';

/** The signed-in user's rights; follows the session (a refreshed record may carry new keys). */
export function useAccess(): Access {
  const { session } = useSession();
  return useMemo(() => accessOf(session), [session]);
}
