import { useMemo } from 'react';
import type { Access } from '../../core/access.ts';
import { useAccess } from '../../core/use-access.ts';

/** Who may change events: the owner or `events.edit`, on every server. */
export interface EventEditRights {
  /** Holds the right and covers every server. */
  readonly canEdit: boolean;
  /** Holds the right but is limited to some servers: may look, not change. */
  readonly scoped: boolean;
}

export const eventScopeNote = 'Events are set up for the whole account, so only users with every server can change them.';

export function eventEditRights(access: Access): EventEditRights {
  const gate = access.gate('editEvents');
  return { canEdit: gate.allowed, scoped: gate.holds && gate.scoped };
}

/** The signed-in user's event rights; follows the session. */
export function useEventEditRights(): EventEditRights {
  const access = useAccess();
  return useMemo(() => eventEditRights(access), [access]);
}
