import { useCallback, useMemo, useState } from 'react';
import { useLive, useLiveOverview, type LiveContextValue } from '../live-context.ts';
import { useAccess } from '../use-access.ts';
import { BotsEntryCounter, botsInScope, sameFigures } from './bots-entry.ts';
import { NavGroup } from './NavGroup.tsx';
import { NavLink } from './NavLink.tsx';
import { navigationFor } from './navigation.ts';
import './navigation.css';

/** The groups and entries the signed-in user may see. */
export function Navigation() {
  const access = useAccess();
  const { bots } = useLiveOverview();
  const groups = useMemo(() => navigationFor(access), [access]);
  // One counter for the navigation's life: it remembers each bot's answer between live changes.
  const [entryCounter] = useState(() => new BotsEntryCounter());
  // A user limited to some servers counts only the bots on them.
  const serverIds = access.serverIds;
  const counted = useMemo(() => botsInScope(bots, serverIds), [bots, serverIds]);
  // Counted on each live change, but drawn again only when a figure changed.
  const countFigures = useCallback((value: LiveContextValue) => entryCounter.figures(counted, value.live.instances), [entryCounter, counted]);
  const figures = useLive(countFigures, sameFigures);
  return (
    <nav className="frame-nav" aria-label="Main">
      {groups.map((group) => (
        <NavGroup key={group.label} label={group.label}>
          {group.entries.map((entry) => (
            <NavLink
              key={entry.path}
              label={entry.label}
              to={entry.path}
              icon={entry.icon}
              {...(entry.botsBadge ? figures : {})}
            />
          ))}
        </NavGroup>
      ))}
    </nav>
  );
}
