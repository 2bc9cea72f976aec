import type { AnchorHTMLAttributes, MouseEvent } from 'react';
import { navigate } from './hash-router.ts';

type AppLinkProps = Omit<AnchorHTMLAttributes<HTMLAnchorElement>, 'href'> & {
  /** An address of the program, such as "/bots" or "/logs?types=bot". */
  to: string;
};

/** A link to another screen: a real link (keyboard, tooltip of its address) that moves through the router. */
export function AppLink({ to, onClick, ...rest }: AppLinkProps) {
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) {
      return;
    }
    event.preventDefault();
    navigate(to);
  };
  return <a href={`#${to}`} onClick={follow} {...rest} />;
}
