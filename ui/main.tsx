// The theme and the page basics first, so that the blocks' and screens' own rules follow them.
import '../assets/theme.css';
import '../assets/index.css';
import { startScreenShown } from './core/start-screen.ts';
import { readStoredSignIn } from './core/stored-sign-in.ts';

const root = document.getElementById('root');
// The store is asked as the program's script is fetched, so that its answer is in by the time that script has run.
// Not sooner: where the drawn form is shown, the host's answer (a round trip to the keyring over D-Bus, with its
// session key exchange) would take CPU time from the form's first frame.
const start = () =>
  Promise.all([import('./mount-app.tsx'), readStoredSignIn()]).then(([{ mountApp }, signIn]) => {
    if (root) mountApp(root, signIn);
  });

// Fetching and evaluating the program's script is the longest work of the start, and no frame is drawn while it runs:
// where the start document shows its drawn sign-in form, the script is asked for only once that form's frame has been
// drawn (the second frame's callback runs after the first was painted), so the form is on screen while it loads.
const afterFirstFrame = (then: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then, 0)));
if (startScreenShown()) afterFirstFrame(() => void start());
else void start();
