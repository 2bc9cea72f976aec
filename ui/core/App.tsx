import { useLayoutEffect } from 'react';
import { decideRoute, screenTitle, type ScreenTable } from './app-routes.ts';
import { Frame } from './frame/Frame.tsx';
import { ScreenSlot } from './frame/ScreenSlot.tsx';
import { navigate, useAddress } from './hash-router.ts';
import { LiveProvider } from './LiveProvider.tsx';
import { LoginScreen } from './LoginScreen.tsx';
import { useSession } from './session-context.ts';
import { SessionProvider } from './SessionProvider.tsx';
import { removeStartScreen } from './start-screen.ts';
import type { StoredSignIn } from './stored-sign-in.ts';
import { UpdateBanner } from './update/UpdateBanner.tsx';

function Routes({ screens }: { screens: ScreenTable }) {
  const { session } = useSession();
  const address = useAddress();
  const route = decideRoute(address, session);
  const redirectTo = route.kind === 'redirect' ? route.to : null;

  // Before paint, so the replaced address never shows.
  useLayoutEffect(() => {
    if (redirectTo !== null) navigate(redirectTo, { replace: true });
  }, [redirectTo]);

  // The start document's drawn sign-in form goes in the commit that draws the first screen, never earlier.
  const drawn = session ? route.kind === 'signed-in' : route.kind === 'sign-in';
  useLayoutEffect(() => {
    if (drawn) removeStartScreen();
  }, [drawn]);

  if (!session) return route.kind === 'sign-in' ? <LoginScreen /> : null;
  // The live feed and the frame stay in place while screens change (a redirect included); only the screen starts
  // afresh, in a slot that shows the frame's loading state while the screen's code arrives.
  const path = route.kind === 'signed-in' ? route.path : null;
  const Screen = path ? screens[path] : null;
  return (
    <LiveProvider session={session}>
      <Frame path={path}>
        {path && Screen && (
          <ScreenSlot key={path} title={screenTitle(path)}>
            <Screen />
          </ScreenSlot>
        )}
      </Frame>
    </LiveProvider>
  );
}

/** The whole UI: the sign-in screen or the frame with the screen of the address, from the route table given. */
export function App({ screens, stored }: { screens: ScreenTable; stored?: StoredSignIn }) {
  return (
    <>
      <SessionProvider stored={stored}>
        <Routes screens={screens} />
      </SessionProvider>
      {/* App-wide overlays: drawn over every screen, the sign-in screen included. */}
      <UpdateBanner />
    </>
  );
}
