import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { SessionContext, type SessionContextValue } from '../session-context.ts';
import type { Session } from '../session-record.ts';
import { serviceBase } from './fake-service.ts';
import { sessionFixture } from './session-fixture.ts';

/** The session context a screen or hook reads, around whatever a test renders. */
export function sessionValue(session: Session | null = sessionFixture()): SessionContextValue {
  return {
    session,
    notice: null,
    backend: serviceBase,
    saved: null,
    login: vi.fn(),
    logout: vi.fn(),
    forgetSaved: vi.fn(),
    accountDeleted: vi.fn(),
  };
}

/** A `wrapper` for `render`/`renderHook`. */
export function withSession(session: Session | null = sessionFixture()) {
  const value = sessionValue(session);
  return function SessionWrapper({ children }: { children: ReactNode }) {
    return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
  };
}
