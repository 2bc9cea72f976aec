import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { buildSettings } from '../../build-settings.ts';
import { NotificationCorner } from '../notifications/NotificationCorner.tsx';
import { PaletteKeys } from '../palette/PaletteKeys.tsx';
import { useSession } from '../session-context.ts';
import { FrameFooter } from './FrameFooter.tsx';
import { Navigation } from './Navigation.tsx';
import './frame.css';

/** Every signed-in screen: the navigation column at the left, the screen in a content area that scrolls alone. */
export function Frame({ path, children }: { path: string | null; children: ReactNode }) {
  const { session } = useSession();
  const content = useRef<HTMLElement>(null);

  // A new screen starts at its top, not where the last one was scrolled to.
  useLayoutEffect(() => {
    content.current?.scrollTo?.({ top: 0 });
  }, [path]);

  return (
    <div className="frame">
      <aside className="frame-column">
        <div className="frame-product">
          {buildSettings.displayName}
          {session?.me.user.admin && <span className="frame-product-admin">Admin</span>}
          <NotificationCorner operator={session?.me.user.admin === true} />
        </div>
        <Navigation />
        <FrameFooter />
      </aside>
      {/* Focusable, so the keyboard can scroll a screen that holds nothing else to focus (a read-only one). */}
      <main ref={content} className="frame-content" tabIndex={0} aria-label="Screen">
        {children}
      </main>
      <PaletteKeys />
    </div>
  );
}
