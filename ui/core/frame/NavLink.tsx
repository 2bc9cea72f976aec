import type { LucideIcon } from 'lucide-react';
import { memo } from 'react';
import { AppLink } from '../AppLink.tsx';
import { addressPath, useAddress } from '../hash-router.ts';

/**
 * One entry of the navigation (goes inside a `NavGroup`): the alert badge when something needs attention, else
 * the count when there is one. The entry of the current address is marked as the current page. Memoised: the
 * navigation redraws on every live change, but only the Bots entry's figures move.
 */
export const NavLink = memo(function NavLink({
  label,
  to,
  icon: Icon,
  count,
  alert = 0,
}: {
  label: string;
  to: string;
  icon: LucideIcon;
  count?: number;
  alert?: number;
}) {
  const current = addressPath(useAddress()) === addressPath(to);
  const attention = `${alert} need attention`;
  return (
    <li>
      <AppLink to={to} className="nav-link" aria-current={current ? 'page' : undefined}>
        <Icon className="nav-link-icon" size={16} aria-hidden="true" />
        <span className="nav-link-label">{label}</span>
        {alert > 0 ? (
          <span className="nav-alert" title={attention}>
            <span aria-hidden="true">{alert}</span>
            <span className="visually-hidden">{attention}</span>
          </span>
        ) : (
          count !== undefined && <span className="nav-count">{count}</span>
        )}
      </AppLink>
    </li>
  );
});
