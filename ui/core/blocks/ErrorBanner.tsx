import { CircleAlert } from 'lucide-react';
import './error-banner.css';

/** A failure of the whole screen, with "Try again" when the screen can retry. */
export function ErrorBanner({ message, retry }: { message: string; retry?: () => void }) {
  return (
    <div role="alert" className="error-banner tinted tinted-err">
      <CircleAlert className="error-banner-icon" size={16} aria-hidden="true" />
      <span className="error-banner-text">{message}</span>
      {retry && (
        <button type="button" className="button button-quiet button-small" onClick={retry}>
          Try again
        </button>
      )}
    </div>
  );
}
