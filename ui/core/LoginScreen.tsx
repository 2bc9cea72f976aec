import { LoaderCircle } from 'lucide-react';
import { useId, useLayoutEffect, useRef, useState, type FormEvent } from 'react';
import { buildSettings } from '../build-settings.ts';
import { serverLabel } from './service-address.ts';
import { useSession } from './session-context.ts';
import { userTokenPrefix } from './service-tokens.ts';
import { signInFailureMessage } from './sign-in-message.ts';
import { readStartScreenDraft } from './start-screen.ts';
import './login-screen.css';

export function LoginScreen() {
  const { notice, backend, saved, login, forgetSaved } = useSession();
  // What was typed into the start document's drawn form before the program took over is kept.
  const [draft] = useState(readStartScreenDraft);
  const [username, setUsername] = useState(saved?.username ?? draft?.username ?? '');
  const [token, setToken] = useState(saved?.token ?? draft?.token ?? '');
  const [remember, setRemember] = useState(saved !== null || draft?.remember === true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const usernameField = useRef<HTMLInputElement>(null);
  const tokenField = useRef<HTMLInputElement>(null);
  const submitButton = useRef<HTMLButtonElement>(null);
  const ids = useId();

  const recognised = saved !== null && saved.token !== '' && username === saved.username && token === saved.token;
  const blank = username.trim() === '' || token.trim() === '';

  // Focus once at start, during the commit so the first frame already has it: a recognised
  // sign-in needs only the button.
  const recognisedAtStart = useRef(recognised);
  const tokenFocusedAtStart = useRef(draft?.focus === 'token');
  useLayoutEffect(() => {
    if (recognisedAtStart.current) submitButton.current?.focus();
    else if (tokenFocusedAtStart.current) tokenField.current?.focus();
    else usernameField.current?.focus();
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || blank) return;
    const tried = token.trim();
    setBusy(true);
    setError(null);
    try {
      await login(username.trim(), tried, remember);
    } catch (failure) {
      setError(signInFailureMessage(failure instanceof Error ? failure.message : String(failure)));
      if (saved && saved.token !== '' && saved.token === tried) setToken('');
    } finally {
      setBusy(false);
    }
  };

  const forget = () => {
    forgetSaved();
    setUsername('');
    setToken('');
    setRemember(false);
    usernameField.current?.focus();
  };

  return (
    <main className="sign-in">
      <div className="sign-in-product">{buildSettings.displayName}</div>
      <div className="panel sign-in-panel">
        <form noValidate onSubmit={submit} aria-labelledby={`${ids}-heading`}>
          <h1 id={`${ids}-heading`} className="sign-in-heading">
            Sign in
          </h1>
          <p className="sign-in-subtitle">
            {recognised && saved
              ? `Signed in as ${saved.username} last time on this computer.`
              : 'Use the username and token your account owner gave you.'}
          </p>
          {notice && (
            <div role="status" className="tinted tinted-warn">
              {notice}
            </div>
          )}
          <label className="form-field">
            <span className="form-field-label">Username</span>
            <input
              ref={usernameField}
              className="text-field"
              name="username"
              autoComplete="username"
              spellCheck={false}
              autoCapitalize="none"
              value={username}
              onChange={(event) => setUsername(event.target.value)}
            />
          </label>
          <label className="form-field">
            <span className="form-field-label">Token</span>
            <input
              ref={tokenField}
              className="text-field mono"
              name="token"
              type="password"
              autoComplete="current-password"
              spellCheck={false}
              placeholder={`${userTokenPrefix}…`}
              value={token}
              onChange={(event) => setToken(event.target.value)}
            />
          </label>
          <div className="check-row">
            <label className="check">
              <input type="checkbox" checked={remember} onChange={(event) => setRemember(event.target.checked)} />
              <span>Remember me on this computer</span>
            </label>
            <p className="check-hint">
              Your username and token are kept in the GNOME keyring (Secret Service). Only use this on your own
              computer.
            </p>
          </div>
          {error && (
            <div role="alert" className="tinted tinted-err">
              {error}
            </div>
          )}
          <button ref={submitButton} type="submit" className="button button-primary button-full" disabled={busy || blank}>
            {busy ? (
              <>
                <LoaderCircle className="spin" size={16} aria-hidden="true" />
                Signing in…
              </>
            ) : (
              'Sign in'
            )}
          </button>
          {saved && (
            <button type="button" className="button button-quiet button-full" onClick={forget}>
              Forget the saved sign-in
            </button>
          )}
        </form>
      </div>
      <p className="sign-in-server">Server: {serverLabel(backend)}</p>
    </main>
  );
}
