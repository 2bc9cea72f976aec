import { useState } from 'react';

/** How a panel with fields of its own saves a listed record without undoing someone else's newer save unseen. */
export interface EditBase {
  /** Someone saved the record since the edits started, and the fields still differ from it. */
  readonly changedElsewhere: boolean;
  /** The version a save names: the one the panel now shows, so a save over a flagged change is deliberate. */
  readonly version: number | undefined;
  /** The edits now start from the record as listed (after the panel's own save, or undoing). */
  rebase: (version?: number) => void;
}

/**
 * The version a panel's edits started from. While the fields match the record they follow its newer versions; once
 * they differ, a newer version is flagged as a change made elsewhere instead of being overwritten silently.
 */
export function useEditBase(version: number | undefined, dirty: boolean): EditBase {
  const [base, setBase] = useState(version);
  if (!dirty && base !== version) setBase(version);
  return {
    changedElsewhere: dirty && version !== undefined && base !== undefined && version > base,
    version,
    rebase: (next = version) => setBase(next),
  };
}
