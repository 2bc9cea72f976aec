import { useState } from 'react';
import type { ServiceActions } from '../../core/use-service-action.ts';

/** The one record open in the editor beside the list. */
export interface OpenRecord<D> {
  /** null for a record not yet created. */
  readonly id: string | null;
  readonly draft: D;
  /** The body as last loaded or saved, as JSON text; empty for a record not yet created. */
  readonly savedText: string;
  /** Bumped on every open, so the editor starts afresh (no picker open, no delete asked). */
  readonly generation: number;
}

export interface OpenRecordOptions<R extends { readonly id: string }, D> {
  /** Runs the save and the delete (as "save" and "delete"); its error is the screen's banner. */
  actions: ServiceActions;
  /** Where a new record is created (POST). */
  collectionPath: string;
  /** Where a record is changed (PATCH) and deleted. */
  recordPath: (id: string) => string;
  /** The draft of a record not yet created. */
  newDraft: () => D;
  /** The editor's copy of a listed or saved record. */
  draftOf: (record: R) => D;
  /** What a save sends; two drafts with the same body (as JSON) are the same, so an edit undone by hand is no change. */
  bodyOf: (draft: D) => unknown;
  /** Before each save and delete (clears the screen's errors). */
  beforeSend: () => void;
}

export interface OpenRecordEditing<R, D> {
  readonly open: OpenRecord<D> | null;
  /** The draft's body differs from the saved one (always, for a record not yet created). */
  readonly changed: boolean;
  /** Opens a listed record, or a new one (null). */
  show: (record: R | null) => void;
  /** Opens a listed record, or closes it when it is the open one. */
  toggle: (record: R) => void;
  close: () => void;
  edit: (draft: D) => void;
  /** Creates or changes the open record; a refused save keeps the draft as typed (the banner says why). */
  save: () => void;
  /** Deletes the open record and closes it; a refused delete leaves it open. */
  remove: () => Promise<void>;
}

/**
 * The list-beside-editor screens' open record: which one is open, its draft against its saved body, and the save and
 * delete that go with it. An answer that comes back after the user opened another record leaves that one alone.
 */
export function useOpenRecord<R extends { readonly id: string }, D>(options: OpenRecordOptions<R, D>): OpenRecordEditing<R, D> {
  const { actions, collectionPath, recordPath, newDraft, draftOf, bodyOf, beforeSend } = options;
  // `opens` counts every open and survives a close, so no two opens share a generation.
  const [state, setState] = useState<{ open: OpenRecord<D> | null; opens: number }>({ open: null, opens: 0 });
  const { open } = state;
  const textOf = (draft: D) => JSON.stringify(bodyOf(draft));
  const changed = open !== null && textOf(open.draft) !== open.savedText;
  /** Changes the open record, unless `generation` is given and another open came since. */
  const update = (change: (open: OpenRecord<D>) => OpenRecord<D> | null, generation?: number) =>
    setState((previous) => {
      if (previous.open === null || (generation !== undefined && previous.open.generation !== generation)) return previous;
      return { ...previous, open: change(previous.open) };
    });

  const show = (record: R | null) => {
    setState(({ opens }) => {
      const generation = opens + 1;
      if (record === null) return { opens: generation, open: { id: null, draft: newDraft(), savedText: '', generation } };
      const draft = draftOf(record);
      return { opens: generation, open: { id: record.id, draft, savedText: textOf(draft), generation } };
    });
  };
  const close = () => update(() => null);
  const edit = (draft: D) => update((previous) => ({ ...previous, draft }));

  const save = () => {
    if (!open) return;
    beforeSend();
    const { id, draft: sent, generation } = open;
    actions.run<R>('save', id === null ? 'POST' : 'PATCH', id === null ? collectionPath : recordPath(id), bodyOf(sent)).then(
      (answer) => {
        if (!answer) return;
        const saved = draftOf(answer);
        // What was typed while the save was on its way stays, now as a change to the saved record.
        update((previous) => ({ ...previous, id: answer.id, draft: previous.draft === sent ? saved : previous.draft, savedText: textOf(saved) }), generation);
      },
      // The banner says why; the editor keeps the record as typed.
      () => undefined,
    );
  };

  const remove = () => {
    if (!open || open.id === null) return Promise.resolve();
    beforeSend();
    const { generation } = open;
    return actions.run('delete', 'DELETE', recordPath(open.id)).then(
      () => update(() => null, generation),
      () => undefined,
    );
  };

  return {
    open,
    changed,
    show,
    toggle: (record) => (record.id === open?.id ? close() : show(record)),
    close,
    edit,
    save,
    remove,
  };
}
