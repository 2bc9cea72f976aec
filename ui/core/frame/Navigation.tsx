import { useMemo, useState } from 'react';
import { useLive } from '../live-context.ts';
import { useAccess } from '../use-access.ts';
import { BotsEntryCounter, botsInScope } from './bots-entry.ts';
import { NavGroup } from './NavGroup.tsx';
import { NavLink } from './NavLink.tsx';
import { navigationFor } from './navigation.ts';
import './navigation.css';

/** The groups and entries the signed-in user may see. */
export function Navigation() {
  const access = useAccess();
  const { bots, live } = useLive();
  const groups = useMemo(() => navigationFor(access), [access]);
  // One counter for the navigation's life: it remembers each bot's answer between live changes.
  const [entryCounter] = useState(() => new BotsEntryCounter());
  // A user limited to some servers counts only the bots on them.
  const serverIds = access.serverIds;
  const counted = useMemo(() => botsInScope(bots, serverIds), [bots, serverIds]);
  const figures = useMemo(() => entryCounter.figures(counted, live.instances), [entryCounter, counted, live.instances]);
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
