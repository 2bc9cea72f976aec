/** The document title with the count in front, as "(3) Fenwarden", or as it was when there is nothing to count. */
export function countedTitle(base: string, count: number): string {
  return count > 0 ? `(${count}) ${base}` : base;
}

/**
 * While the window is in the background (hidden or without focus), the document title leads with a count; back
 * in front, the title is as it was.
 */
export class BackgroundTitle {
  private count = 0;
  private base: string | null = null;

  private readonly update = () => {
    if (this.base === null) return;
    const background = document.hidden || !document.hasFocus();
    const title = countedTitle(this.base, background ? this.count : 0);
    // Writing the title replaces the title element's text and tells the host, even when it is the same words.
    if (document.title !== title) document.title = title;
  };

  /** Starts following the window; returns the stop, which puts the title back. */
  attach(): () => void {
    this.base = document.title;
    window.addEventListener('focus', this.update);
    window.addEventListener('blur', this.update);
    document.addEventListener('visibilitychange', this.update);
    this.update();
    return () => {
      window.removeEventListener('focus', this.update);
      window.removeEventListener('blur', this.update);
      document.removeEventListener('visibilitychange', this.update);
      if (this.base !== null) document.title = this.base;
      this.base = null;
    };
  }

  show(count: number): void {
    // Called with every live change: the same count leaves the title as it is.
    if (count === this.count) return;
    this.count = count;
    this.update();
  }
}
