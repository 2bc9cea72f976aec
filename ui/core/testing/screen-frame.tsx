import { render, type RenderResult } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import type { LiveContextValue } from '../live-context.ts';
import { LiveValueProvider } from '../live-value-provider.tsx';
import { SessionContext, type SessionContextValue } from '../session-context.ts';
import type { Session } from '../session-record.ts';
import { liveFixture } from './live-fixture.ts';
import { sessionFixture } from './session-fixture.ts';
import { sessionValue } from './session-wrapper.tsx';

export interface FrameOptions {
  /** Signed in as the fixture's owner unless given; null is signed out. */
  session?: Session | null;
  live?: LiveContextValue;
}

export interface FramedRender extends RenderResult {
  /** The session context the screen was given, with its login and logout spies. */
  session: SessionContextValue;
  /** Draws the screen again with another live overview, keeping its state. */
  showLive: (live: LiveContextValue) => void;
}

/** A `wrapper` with what the frame gives every screen: the session and the live overview. */
export function frameWrapper({ session = sessionFixture(), live = liveFixture() }: FrameOptions = {}) {
  const sessionContext = sessionValue(session);
  let current = live;
  function FrameWrapper({ children }: { children: ReactNode }) {
    return (
      <SessionContext.Provider value={sessionContext}>
        <LiveValueProvider value={current}>{children}</LiveValueProvider>
      </SessionContext.Provider>
    );
  }
  return Object.assign(FrameWrapper, {
    sessionContext,
    setLive(next: LiveContextValue) {
      current = next;
    },
  });
}

/** Renders a screen inside the frame's providers. */
export function renderInFrame(screen: ReactElement, options: FrameOptions = {}): FramedRender {
  const wrapper = frameWrapper(options);
  const rendered = render(screen, { wrapper });
  return {
    ...rendered,
    session: wrapper.sessionContext,
    showLive(live) {
      wrapper.setLive(live);
      rendered.rerender(screen);
    },
  };
}
