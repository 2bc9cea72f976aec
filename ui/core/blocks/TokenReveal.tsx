import { Check, Copy } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { copySecret } from './clipboard-secret.ts';
import './token-reveal.css';

/**
 * Shows a secret the service just issued, once, with a copy that leaves the clipboard after a minute. It is brought
 * into view with the focus on "Copy" when it appears, since the form that asked for it may have scrolled away.
 */
export function TokenReveal({ label, token, onDone }: { label: string; token: string; onDone: () => void }) {
  const [copied, setCopied] = useState(false);
  const mounted = useRef(true);
  const box = useRef<HTMLDivElement>(null);
  const copyButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    copyButton.current?.focus({ preventScroll: true });
    const element = box.current;
    if (element && typeof element.scrollIntoView === 'function') element.scrollIntoView({ block: 'nearest' });
  }, [token]);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const copy = async () => {
    if ((await copySecret(token)) && mounted.current) setCopied(true);
  };

  return (
    <div ref={box} className="token-reveal tinted tinted-accent">
      <div className="token-reveal-label">{label}</div>
      <p className="token-reveal-note">
        Copy it now. It's only shown this once; a lost token can be replaced. A copy is cleared from the clipboard
        after a minute.
      </p>
      <div className="token-reveal-row">
        <code className="token-reveal-token" title={token}>
          {token}
        </code>
        <button ref={copyButton} type="button" className="button button-secondary" onClick={() => void copy()}>
          {copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
          {copied ? 'Copied' : 'Copy'}
        </button>
        <button type="button" className="button button-quiet" onClick={onDone}>
          Done
        </button>
      </div>
    </div>
  );
}
