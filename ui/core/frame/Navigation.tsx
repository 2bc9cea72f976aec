import { useMemo, useState } from 'react';
import { useLive } from '../live-context.ts';
import { useAccess } from '../use-access.ts';
import { BotsEntryCounter } from './bots-entry.ts';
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
  const figures = useMemo(() => entryCounter.figures(bots, live.instances), [entryCounter, bots, live.instances]);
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
