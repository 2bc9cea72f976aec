// Small helpers around the X tools (xdotool, xwininfo, xprop, ImageMagick's import) for
// checking the real host window under Xvfb.
import { execFileSync } from 'node:child_process';

export function findWindow(title: string): string | undefined {
  try {
    const out = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' });
    return out.trim().split('\n').filter(Boolean)[0];
  } catch {
    return undefined; // xdotool exits 1 when nothing matches
  }
}

export async function waitForWindow(title: string, timeoutMs: number): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const id = findWindow(title);
    if (id) return id;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no window titled ${title} within ${timeoutMs} ms`);
}

export function windowTitle(id: string): string {
  const out = execFileSync('xprop', ['-id', id, 'WM_NAME'], { encoding: 'utf8' });
  const match = /=\s*"(.*)"/.exec(out);
  return match?.[1] ?? '';
}

export function windowSize(id: string): { width: number; height: number } {
  const out = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  const width = Number(/Width:\s*(\d+)/.exec(out)?.[1]);
  const height = Number(/Height:\s*(\d+)/.exec(out)?.[1]);
  return { width, height };
}

export function resizeWindow(id: string, width: number, height: number): void {
  execFileSync('xdotool', ['windowsize', id, String(width), String(height)]);
}

export function screenshot(id: string, file: string): void {
  execFileSync('import', ['-window', id, file]);
}

// A close request as a window manager sends it (the program must end by itself).
export function closeWindow(id: string): void {
  const tool = process.env.QUILLON_CLOSE_WINDOW;
  if (!tool) throw new Error('QUILLON_CLOSE_WINDOW not set');
  execFileSync(tool, [id]);
}

// The colour of one pixel of the window as "#rrggbb".
export function pixelColour(id: string, x: number, y: number): string {
  const out = execFileSync('import', ['-window', id, '-crop', `1x1+${x}+${y}`, 'txt:-'], { encoding: 'utf8' });
  const hex = /#([0-9A-Fa-f]{6})/.exec(out)?.[1];
  if (!hex) throw new Error(`no colour in: ${out}`);
  return `#${hex.toLowerCase()}`;
}

// How many windows are mapped on the display (menus and popups count).
export function visibleWindowCount(): number {
  try {
    const out = execFileSync('xdotool', ['search', '--onlyvisible', '--name', ''], { encoding: 'utf8' });
    return out.trim().split('\n').filter(Boolean).length;
  } catch {
    return 0;
  }
}

// A right click at a point of the window.
export function rightClick(id: string, x: number, y: number): void {
  execFileSync('xdotool', ['mousemove', '--window', id, String(x), String(y), 'click', '3']);
}
