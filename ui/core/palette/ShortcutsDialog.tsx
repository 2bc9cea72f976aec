import { ModalDialog } from './ModalDialog.tsx';

/** The keys the program answers everywhere, and those the lists and panels share. */
export const shortcuts: readonly (readonly [keys: string, what: string])[] = [
  ['Ctrl+K or Ctrl+P', 'Open the command palette: go to a screen, bot, server, player, kit or event'],
  ['↑ ↓ and Enter', 'Move through the results and go to one'],
  ['Escape', 'Close the palette, a dialog, a picker or the side panel'],
  ['↑ ↓ in lists', 'Move between rows; Enter or Space opens one'],
  ['?', 'Show this list'],
];

export const shortcutsTitle = 'Keyboard shortcuts';

/** The short list of keyboard shortcuts, opened with "?" outside text fields. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  return (
    <ModalDialog title={shortcutsTitle} onClose={onClose}>
      <dl className="shortcuts-list">
        {shortcuts.map(([keys, what]) => (
          <div key={keys} className="shortcuts-row">
            <dt>
              <kbd className="shortcuts-keys">{keys}</kbd>
            </dt>
            <dd>{what}</dd>
          </div>
        ))}
      </dl>
    </ModalDialog>
  );
}
