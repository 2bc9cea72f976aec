import { useEffect, useRef, useState } from 'react';
import { mayBeStale, versionOf } from '../../core/record-version.ts';
import type { ServiceActions } from '../../core/use-service-action.ts';

/** The one record open in the editor beside the list. */
export interface OpenRecord<D> {
  /** null for a record not yet created. */
  readonly id: string | null;
  readonly draft: D;
  /** The body as last loaded or saved, as JSON text; empty for a record not yet created. */
  readonly savedText: string;
  /** The draft as last loaded or saved (what "Discard changes" puts back); null for a record not yet created. */
  readonly saved: D | null;
  /** The service's version of the saved record, when it gives one: a save names it, so it never undoes a newer one. */
  readonly version: number | undefined;
  /** A newer version was saved elsewhere while the draft held changes; the changes were kept. */
  readonly changedElsewhere: boolean;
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
  /**
   * The records as listed now: a newer version of the open one replaces a draft without changes, and becomes the
   * saved state under a draft with changes (kept, and flagged as changed elsewhere).
   */
  records?: readonly R[];
  /** Lists the records again; asked for when a save is refused because the record may have been saved elsewhere. */
  reload?: () => unknown;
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
  /** Puts the saved state back into the draft. */
  discard: () => void;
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
  const { actions, collectionPath, recordPath, newDraft, draftOf, bodyOf, beforeSend, records } = options;
  // `opens` counts every open and survives a close, so no two opens share a generation.
  const [state, setState] = useState<{ open: OpenRecord<D> | null; opens: number }>({ open: null, opens: 0 });
  const { open } = state;
  const textOf = (draft: D) => JSON.stringify(bodyOf(draft));
  const savedState = (record: R) => {
    const draft = draftOf(record);
    return { draft, saved: draft, savedText: textOf(draft), version: versionOf(record) };
  };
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
      if (record === null) return { opens: generation, open: { id: null, draft: newDraft(), savedText: '', saved: null, version: undefined, changedElsewhere: false, generation } };
      return { opens: generation, open: { id: record.id, ...savedState(record), changedElsewhere: false, generation } };
    });
  };
  const close = () => update(() => null);
  const edit = (draft: D) => update((previous) => ({ ...previous, draft }));
  const discard = () => update((previous) => (previous.saved === null ? previous : { ...previous, draft: previous.saved, changedElsewhere: false }));

  const latest = useRef({ draftOf, bodyOf });
  useEffect(() => {
    latest.current = { draftOf, bodyOf };
  });
  useEffect(() => {
    if (records === undefined) return;
    setState((previous) => {
      const current = previous.open;
      const listed = current?.id == null ? undefined : records.find((record) => record.id === current.id);
      const version = versionOf(listed);
      if (!current || !listed || version === undefined || current.version === undefined || version <= current.version) return previous;
      const { draftOf: draftOfNow, bodyOf: bodyOfNow } = latest.current;
      const saved = draftOfNow(listed);
      const draftText = JSON.stringify(bodyOfNow(current.draft));
      const savedText = JSON.stringify(bodyOfNow(saved));
      const clean = draftText === current.savedText;
      return { ...previous, open: { ...current, saved, savedText, version, draft: clean ? saved : current.draft, changedElsewhere: !clean && draftText !== savedText } };
    });
  }, [records]);

  const save = () => {
    if (!open) return;
    beforeSend();
    const { id, draft: sent, generation, version } = open;
    actions.run<R>('save', id === null ? 'POST' : 'PATCH', id === null ? collectionPath : recordPath(id), bodyOf(sent), { version }).then(
      (answer) => {
        if (!answer) return;
        const { draft: saved, ...state } = savedState(answer);
        // What was typed while the save was on its way stays, now as a change to the saved record.
        update((previous) => ({ ...previous, ...state, id: answer.id, draft: previous.draft === sent ? saved : previous.draft, changedElsewhere: false }), generation);
      },
      // The banner says why; the editor keeps the record as typed. A newer version, if that was the cause, comes
      // with the reload and is flagged.
      (failure: unknown) => {
        if (mayBeStale(failure, version)) void options.reload?.();
      },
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
    discard,
    save,
    remove,
  };
}
