import '../../../assets/theme.css';
import '../../../assets/index.css';
import './catalog-check.css';
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ErrorBanner } from '../../../ui/core/blocks/ErrorBanner.tsx';
import { failureText } from '../../../ui/core/request.ts';
import { SessionContext, type SessionContextValue } from '../../../ui/core/session-context.ts';
import type { Session } from '../../../ui/core/session-record.ts';
import type { Catalog } from '../../../ui/shared/catalog/catalog-types.ts';
import { DinoPicker } from '../../../ui/shared/catalog/DinoPicker.tsx';
import { itemIndex, searchItems } from '../../../ui/shared/catalog/item-search.ts';
import { ItemPicker } from '../../../ui/shared/catalog/ItemPicker.tsx';
import { loadCatalog } from '../../../ui/shared/catalog/load-catalog.ts';
import { oneLine, speciesLabel } from '../../../ui/shared/catalog/naming.ts';
import { DiscordWebhookField } from '../../../ui/shared/event-kit/DiscordWebhookField.tsx';

declare global {
  interface Window {
    /** The session the test signed in with, handed to the page before it starts. */
    __catalogCheckSession?: Session;
    /** The search itself, for the benchmark to time apart from drawing. */
    __catalogSearch?: { run: (query: string, category: string | null) => number };
  }
}

function sessionValue(session: Session | null): SessionContextValue {
  const nothing = () => undefined;
  return {
    session,
    notice: null,
    backend: '',
    saved: null,
    login: () => Promise.resolve(),
    logout: nothing,
    forgetSaved: nothing,
    accountDeleted: nothing,
  };
}

function CatalogCheck() {
  const [catalog, setCatalog] = useState<Catalog | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<'item' | 'dino' | null>(null);
  const [picked, setPicked] = useState<string | null>(null);
  const [webhook, setWebhook] = useState<string | null>(null);

  useEffect(() => {
    loadCatalog().then(
      (loaded) => {
        setCatalog(loaded);
        const index = itemIndex(loaded);
        window.__catalogSearch = { run: (query, category) => searchItems(index, query, category).shown.length };
      },
      (failure: unknown) => setError(failureText(failure)),
    );
  }, []);

  return (
    <main className="catalog-check">
      <h1 className="text-20 semibold">Catalog check</h1>
      {error !== null && <ErrorBanner message={error} />}
      <div className="catalog-check-row">
        <button type="button" className="button button-secondary" onClick={() => setOpen('item')}>
          Add item
        </button>
        <button type="button" className="button button-secondary" onClick={() => setOpen('dino')}>
          Add dino
        </button>
        <output className="catalog-check-picked" aria-label="Picked">
          {picked}
        </output>
      </div>
      {open === 'item' && (
        <ItemPicker
          catalog={catalog}
          onClose={() => setOpen(null)}
          onPick={(item) => {
            setPicked(`${oneLine(item.name)} ${item.blueprint}`);
            setOpen(null);
          }}
        />
      )}
      {open === 'dino' && (
        <DinoPicker
          catalog={catalog}
          onClose={() => setOpen(null)}
          onPick={(species) => {
            setPicked(`${speciesLabel(species)} ${species.blueprint}`);
            setOpen(null);
          }}
        />
      )}
      <DiscordWebhookField value={webhook} onChange={setWebhook} kind="giveaway" />
    </main>
  );
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <SessionContext.Provider value={sessionValue(window.__catalogCheckSession ?? null)}>
        <CatalogCheck />
      </SessionContext.Provider>
    </StrictMode>,
  );
}
