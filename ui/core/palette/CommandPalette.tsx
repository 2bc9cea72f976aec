import { Search } from 'lucide-react';
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { navigate } from '../hash-router.ts';
import { useLive } from '../live-context.ts';
import type { BotRecord } from '../overview-types.ts';
import { servicePath } from '../service-path.ts';
import { useSession } from '../session-context.ts';
import { useAccess } from '../use-access.ts';
import { useServiceAction } from '../use-service-action.ts';
import { botDetail, frameItems, kindWords, loadedItems, unavailableActions, type PaletteItem } from './palette-entries.ts';
import { paletteIndex, searchMemo, searchPalette, type SearchMemo } from './palette-search.ts';
import { readRecentChoices, rememberChoice } from './recent-choices.ts';
import { useDialogFocus } from './use-dialog-focus.ts';
import { usePaletteRecords } from './use-palette-records.ts';
import './palette.css';

export const PALETTE_LIMIT = 50;

export const paletteDialogTexts = {
  label: 'Command palette',
  field: 'Go to',
  placeholder: 'Search screens, bots, servers, players, kits, events…',
  nothing: 'Nothing matches.',
} as const;

const noBots: BotRecord[] = [];

function resultsLine(shown: number, count: number, loading: boolean): string {
  if (count === 0) return loading ? 'Searching…' : paletteDialogTexts.nothing;
  return count > shown ? `${shown} of ${count} results` : `${count} ${count === 1 ? 'result' : 'results'}`;
}

/**
 * The command palette: a search field over everything the user may open or do, as a combobox with its listbox.
 * Arrows move the active result, Enter goes there (or runs the action), Escape closes; the focus stays inside
 * while it is open and goes back where it was after.
 */
export function CommandPalette({ onClose }: { onClose: () => void }) {
  const { session, logout } = useSession();
  const access = useAccess();
  const { bots, servers, live, refresh } = useLive();
  const user = session?.me.user.username ?? '';
  const [query, setQuery] = useState('');
  const [recent, setRecent] = useState(() => readRecentChoices(user));
  const [active, setActive] = useState(0);
  const { records, loading } = usePaletteRecords(access, query);
  const actions = useServiceAction(refresh);
  const dialog = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const listId = useId();
  useDialogFocus(dialog, field);

  const collator = useMemo(() => new Intl.Collator(), []);
  const frameIndexes = useMemo(() => {
    const { items, actions: actionItems } = frameItems(access, bots, servers);
    return { items: paletteIndex(items, collator), actions: paletteIndex(actionItems, collator), actionItems };
  }, [access, bots, servers, collator]);
  const recordIndex = useMemo(() => paletteIndex(loadedItems(records), collator), [records, collator]);
  const botById = useMemo(() => new Map((bots ?? noBots).map((bot) => [bot.id, bot])), [bots]);
  const serverName = useMemo(() => new Map((servers ?? []).map((server) => [server.id, server.name])), [servers]);
  const instances = live.instances;
  // Mutable between keystrokes by design: it only ever speeds a search up, never changes its answer.
  const [memo] = useState<SearchMemo<PaletteItem>>(searchMemo);
  // Worked out again with each live change, not with each key.
  const rejected = useMemo(() => unavailableActions(frameIndexes.actionItems, botById, instances), [frameIndexes, botById, instances]);
  const result = useMemo(
    () =>
      searchPalette([frameIndexes.items, recordIndex, frameIndexes.actions], query, {
        recent,
        limit: PALETTE_LIMIT,
        rejected,
        memo,
      }),
    [frameIndexes, recordIndex, query, recent, rejected, memo],
  );
  const shown = result.shown;
  const activeIndex = Math.min(active, Math.max(shown.length - 1, 0));
  const optionId = (index: number) => `${listId}-${index}`;

  // The active result stays in view as the arrows move it.
  useEffect(() => {
    dialog.current?.querySelector(`[id="${CSS.escape(optionId(activeIndex))}"]`)?.scrollIntoView?.({ block: 'nearest' });
  });

  const detailOf = (item: PaletteItem): string => {
    if (item.kind === 'bot' && item.target.kind === 'address') {
      const bot = botById.get(item.id.slice('bot:'.length));
      if (bot) return botDetail(bot, instances, bot.serverId === null ? undefined : serverName.get(bot.serverId));
    }
    return item.detail ?? kindWords[item.kind];
  };

  const choose = (item: PaletteItem | undefined) => {
    if (!item || actions.running.size > 0) return;
    setRecent(rememberChoice(user, item.id));
    const target = item.target;
    if (target.kind === 'sign-out') {
      onClose();
      logout();
    } else if (target.kind === 'address') {
      onClose();
      navigate(target.address);
    } else {
      // The bot's side panel starts and restarts without asking; so does the palette. A refusal stays on show here.
      actions.run(target.action, 'POST', servicePath`/account/bots/${target.botId}/control`, { action: target.action }).then(onClose, () => undefined);
    }
  };

  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const moves: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: 8, PageUp: -8 };
    const step = moves[event.key];
    if (event.key === 'Escape') {
      // Handled here: the screen underneath must not also close its panel.
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (step !== undefined && shown.length > 0) {
      event.preventDefault();
      const next = activeIndex + step;
      setActive(Math.abs(step) === 1 ? (next + shown.length) % shown.length : Math.min(Math.max(next, 0), shown.length - 1));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(shown[activeIndex]);
    }
  };

  const runningLabel = actions.running.size > 0 ? [...actions.running][0] : null;
  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className="panel palette" role="dialog" aria-modal="true" aria-label={paletteDialogTexts.label} onKeyDown={onKey}>
        <div className="palette-search">
          <Search className="palette-search-mark" size={16} aria-hidden="true" />
          <input
            ref={field}
            className="palette-field"
            type="text"
            role="combobox"
            aria-label={paletteDialogTexts.field}
            aria-expanded="true"
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={shown.length > 0 ? optionId(activeIndex) : undefined}
            placeholder={paletteDialogTexts.placeholder}
            value={query}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => {
              setQuery(event.target.value);
              setActive(0);
            }}
          />
        </div>
        {actions.error !== null && <div className="palette-error tinted tinted-err">{actions.error}</div>}
        <ul id={listId} className="palette-results" role="listbox" aria-label="Results">
          {shown.map((item, index) => (
            <li
              key={item.id}
              id={optionId(index)}
              role="option"
              aria-selected={index === activeIndex}
              className={index === activeIndex ? 'palette-option palette-option-active' : 'palette-option'}
              onMouseMove={() => index !== activeIndex && setActive(index)}
              onClick={() => choose(item)}
            >
              <span className="palette-option-label">{item.label}</span>
              <span className="palette-option-detail">{detailOf(item)}</span>
            </li>
          ))}
        </ul>
        <div className="palette-foot" role="status">
          {runningLabel !== null ? `${runningLabel === 'start' ? 'Starting' : 'Restarting'} the bot…` : resultsLine(shown.length, result.count, loading)}
        </div>
      </div>
    </div>
  );
}

