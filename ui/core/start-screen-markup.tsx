// Build time only (never part of the page's script): the blank sign-in form as markup for the start document.
import { renderToStaticMarkup } from 'react-dom/server';
import { LoginScreen } from './LoginScreen.tsx';
import { serviceBaseUrl } from './service-address.ts';
import { SessionContext, type SessionContextValue } from './session-context.ts';

const blank: SessionContextValue = {
  session: null,
  notice: null,
  backend: serviceBaseUrl,
  saved: null,
  login: () => Promise.resolve(),
  logout: () => undefined,
  forgetSaved: () => undefined,
  accountDeleted: () => undefined,
};

/**
 * The markup of the sign-in screen as a new user first sees it. The username field takes the focus as the program's
 * form does, and the form submits nowhere: until the program takes over, Enter must not send a token anywhere.
 */
export function startScreenMarkup(): string {
  const markup = renderToStaticMarkup(
    <SessionContext.Provider value={blank}>
      <LoginScreen />
    </SessionContext.Provider>,
  );
  return markup.replace('<form ', '<form method="dialog" ').replace('name="username"', 'name="username" autofocus=""');
}
