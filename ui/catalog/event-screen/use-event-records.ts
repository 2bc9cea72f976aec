import { useOpenRequest } from '../../core/open-request.ts';
import { useServiceAction, type ServiceActions } from '../../core/use-service-action.ts';
import { useEventEditRights, type EventEditRights } from '../../shared/event-kit/event-edit-rights.ts';
import type { EventsFeedAnswer } from '../../shared/event-kit/events-feed.ts';
import { useEventsFeed, type EventsFeed } from '../../shared/event-kit/use-events-feed.ts';
import { useOpenRecord, type OpenRecordEditing, type OpenRecordOptions } from './use-open-record.ts';

/** What every event screen's editor is given about the open record. */
export interface RecordEditorProps<D> {
  draft: D;
  isNew: boolean;
  changed: boolean;
  /** A newer version was saved elsewhere while the draft held changes (kept). */
  changedElsewhere: boolean;
  /** Which of save, run and delete is out; any one disables them all. */
  running: ReadonlySet<string>;
  readOnly: boolean;
  onChange: (draft: D) => void;
  onSave: () => void;
  /** Puts the saved record back (after a change elsewhere: theirs). */
  onDiscard: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}

export interface EventRecords<F, R, D> {
  feed: EventsFeed<F>;
  rights: EventEditRights;
  /** Save, run and delete; a success reloads the feed. */
  actions: ServiceActions;
  editing: OpenRecordEditing<R, D>;
  /** Clears the feed's and the last action's error (before a retry or the next action). */
  clearErrors: () => void;
  /** The list's state for `ListBesideEditor`. */
  list: {
    error: string | null;
    /** The error is a refused save, run or delete: the banner is brought into view and focused. */
    errorTakesFocus: boolean;
    onRetry: () => void;
    scoped: boolean;
    unsaved: boolean;
    openId: string | null | undefined;
    onPress: (record: R) => void;
  };
  /** The open record for its editor; null while none is open. */
  editor: RecordEditorProps<D> | null;
}

/**
 * An event screen's records: the events feed, the user's rights, the actions that change the records (each one
 * clears the errors first) and the record open beside the list. `newDraft` is given the feed as it is when "New" is
 * pressed; `recordsOf` finds the screen's records in the feed, so the open one follows newer versions.
 */
export function useEventRecords<F extends EventsFeedAnswer<unknown, unknown, unknown>, R extends { readonly id: string }, D>(
  options: Omit<OpenRecordOptions<R, D>, 'actions' | 'beforeSend' | 'newDraft' | 'records' | 'reload'> & {
    newDraft: (feed: F | undefined) => D;
    recordsOf: (feed: F) => readonly R[];
  },
): EventRecords<F, R, D> {
  const feed = useEventsFeed<F>();
  const rights = useEventEditRights();
  const actions = useServiceAction(feed.reload);
  const clearErrors = () => {
    feed.setError(null);
    actions.clearError();
  };
  const records = feed.data === undefined ? undefined : options.recordsOf(feed.data);
  const editing = useOpenRecord<R, D>({ ...options, actions, beforeSend: clearErrors, newDraft: () => options.newDraft(feed.data), records, reload: feed.reload });
  const { open } = editing;
  // The palette opens a record through the address ("?open=" and its id).
  useOpenRequest(records && ((id) => records.find((record) => record.id === id)), editing.show);
  return {
    feed,
    rights,
    actions,
    editing,
    clearErrors,
    list: {
      error: feed.error ?? actions.error,
      errorTakesFocus: feed.error === null && actions.error !== null,
      onRetry: () => {
        clearErrors();
        void feed.reload();
      },
      scoped: rights.scoped,
      unsaved: editing.changed && rights.canEdit,
      openId: open?.id,
      onPress: editing.toggle,
    },
    editor: open === null ? null : {
      draft: open.draft,
      isNew: open.id === null,
      changed: editing.changed,
      changedElsewhere: open.changedElsewhere,
      running: actions.running,
      readOnly: !rights.canEdit,
      onChange: editing.edit,
      onSave: editing.save,
      onDiscard: editing.discard,
      onCancel: editing.close,
      onDelete: editing.remove,
    },
  };
}
