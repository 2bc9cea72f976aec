import { useLayoutEffect } from 'react';
import { decideRoute, type ScreenTable } from './app-routes.ts';
import { Frame } from './frame/Frame.tsx';
import { navigate, useAddress } from './hash-router.ts';
import { LiveProvider } from './LiveProvider.tsx';
import { LoginScreen } from './LoginScreen.tsx';
import { useSession } from './session-context.ts';
import { SessionProvider } from './SessionProvider.tsx';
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

  if (!session) return route.kind === 'sign-in' ? <LoginScreen /> : null;
  // The live feed and the frame stay in place while screens change (a redirect included); only the screen starts
  // afresh.
  const path = route.kind === 'signed-in' ? route.path : null;
  const Screen = path ? screens[path] : null;
  return (
    <LiveProvider session={session}>
      <Frame path={path}>{Screen && <Screen key={path} />}</Frame>
    </LiveProvider>
  );
}

/** The whole UI: the sign-in screen or the frame with the screen of the address, from the route table given. */
export function App({ screens }: { screens: ScreenTable }) {
  return (
    <>
      <SessionProvider>
        <Routes screens={screens} />
      </SessionProvider>
      {/* App-wide overlays: drawn over every screen, the sign-in screen included. */}
      <UpdateBanner />
    </>
  );
}
