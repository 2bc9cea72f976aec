import { Download, X } from 'lucide-react';
import { useUpdateOffer } from './update-offer.ts';
import './update-banner.css';

/** The "new version" panel in the bottom-right corner, over every screen; only inside the host. */
export function UpdateBanner() {
  const { offer, dismissed, installing, error, dismiss, install } = useUpdateOffer();
  if (!offer || dismissed) return null;

  return (
    <div className="update-banner" role="status">
      <Download className="update-banner__icon" size={20} aria-hidden="true" />
      <div className="update-banner__body">
        <div className="update-banner__title">Version {offer.version} is ready</div>
        <div className="update-banner__note">
          {installing
            ? "Downloading and installing. The app restarts when it's done."
            : 'The app restarts to finish updating.'}
        </div>
        {error !== null && <div className="update-banner__error">Couldn't update: {error}</div>}
        <div className="update-banner__actions">
          <button type="button" className="update-banner__primary" onClick={install} disabled={installing}>
            {installing ? 'Updating…' : 'Restart and update'}
          </button>
          {!installing && (
            <button type="button" className="update-banner__quiet" onClick={dismiss}>
              Later
            </button>
          )}
        </div>
      </div>
      {!installing && (
        <button type="button" className="update-banner__close" onClick={dismiss} aria-label="Close" title="Close">
          <X size={14} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
