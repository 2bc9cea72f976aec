import { useLayoutEffect } from 'react';
import { decideRoute } from './app-routes.ts';
import { navigate, useAddress } from './hash-router.ts';
import { LiveProvider } from './LiveProvider.tsx';
import { LoginScreen } from './LoginScreen.tsx';
import { useSession } from './session-context.ts';
import { SessionProvider } from './SessionProvider.tsx';
import { SignedInHome } from './SignedInHome.tsx';

function Routes() {
  const { session } = useSession();
  const address = useAddress();
  const route = decideRoute(address, session);
  const redirectTo = route.kind === 'redirect' ? route.to : null;

  // Before paint, so the replaced address never shows.
  useLayoutEffect(() => {
    if (redirectTo !== null) navigate(redirectTo, { replace: true });
  }, [redirectTo]);

  if (route.kind === 'redirect') return null;
  if (route.kind === 'sign-in' || !session) return <LoginScreen />;
  return (
    <LiveProvider session={session}>
      <SignedInHome />
    </LiveProvider>
  );
}

export function App() {
  return (
    <SessionProvider>
      <Routes />
    </SessionProvider>
  );
}
