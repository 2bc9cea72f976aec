// The start document carries a drawn copy of the blank sign-in form, made at build time, so that someone who is not
// signed in sees it as soon as the document is parsed instead of after the script has loaded and run. A flag in
// local storage tells the start document's first script whether this computer keeps a session or a saved sign-in:
// then what the program draws first differs from the blank form, and the copy stays hidden so nothing flickers.
// The program replaces the copy in the commit that draws its own first screen, carrying over what was typed.

export const startScreenId = 'start-screen';
export const resumeFlagKey = 'quillon.start.v1';
/** Set on the root element by the start document's first script when the copy must stay hidden. */
export const resumingClass = 'resuming';

/** The start document's first script, run before the body is parsed (a file of its own: inline scripts are barred). */
export const resumeFlagScript =
  `try{if(localStorage.getItem(${JSON.stringify(resumeFlagKey)})==="resume")` +
  `document.documentElement.classList.add(${JSON.stringify(resumingClass)})}catch(e){}`;

/** Whether the start document shows its drawn form (present and not hidden for a resuming start). */
export function startScreenShown(): boolean {
  return document.getElementById(startScreenId) !== null && !document.documentElement.classList.contains(resumingClass);
}

/** Notes whether the next start resumes a session or a saved sign-in (the copy hidden) or starts blank (shown). */
export function rememberStartKind(resumes: boolean): void {
  try {
    if (resumes) localStorage.setItem(resumeFlagKey, 'resume');
    else localStorage.removeItem(resumeFlagKey);
  } catch {
    // Storage disabled: the copy shows at every start, which only costs a flash for returning users.
  }
}

export interface StartScreenDraft {
  username: string;
  token: string;
  remember: boolean;
  focus: 'username' | 'token' | null;
}

/** What was typed into the visible copy before the program took over; null when no copy was shown. */
export function readStartScreenDraft(): StartScreenDraft | null {
  // Drawn at build time too, where there is no document.
  if (typeof document === 'undefined') return null;
  const copy = document.getElementById(startScreenId);
  if (!copy || !startScreenShown()) return null;
  const field = (name: string) => copy.querySelector<HTMLInputElement>(`input[name="${name}"]`);
  const username = field('username');
  const token = field('token');
  const remember = copy.querySelector<HTMLInputElement>('input[type="checkbox"]');
  const focused = document.activeElement;
  return {
    username: username?.value ?? '',
    token: token?.value ?? '',
    remember: remember?.checked ?? false,
    focus: focused === token ? 'token' : focused === username ? 'username' : null,
  };
}

/** Removes the copy; called in the commit that draws the program's first screen, so no frame shows neither. */
export function removeStartScreen(): void {
  document.getElementById(startScreenId)?.remove();
  document.documentElement.classList.remove(resumingClass);
}
