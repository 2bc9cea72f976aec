// Draws the blank sign-in form into the start document at build time (see ui/core/start-screen.ts for why), with the
// small first script that keeps it hidden on computers that resume a session or a saved sign-in. The document needs
// nothing else to paint the form: the script and the form's style sheets are written into it, so its first frame
// waits for no request.
import react from '@vitejs/plugin-react';
import type { OutputBundle, OutputChunk } from 'rolldown';
import { createServer, type HtmlTagDescriptor, type Plugin } from 'vite';
import { resumeFlagScript, startScreenId } from '../ui/core/start-screen.ts';

const emptyRoot = '<div id="root"></div>';

/** Renders the form with the app's own code and settings, through a short-lived Vite server for its module loading. */
async function renderStartScreen(root: string, define: Record<string, string>): Promise<string> {
  const server = await createServer({
    configFile: false,
    root,
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, ws: false },
    optimizeDeps: { noDiscovery: true, include: [] },
    plugins: [react()],
    define,
  });
  try {
    const module = (await server.ssrLoadModule('/ui/core/start-screen-markup.tsx')) as { startScreenMarkup(): string };
    return module.startScreenMarkup();
  } finally {
    await server.close();
  }
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function styleSheet(bundle: OutputBundle | undefined, fileName: string): string {
  const asset = bundle?.[fileName];
  if (asset?.type !== 'asset') throw new Error(`the build has no style sheet ${fileName}`);
  const text = typeof asset.source === 'string' ? asset.source : new TextDecoder().decode(asset.source);
  // A style element ends at the first "</style"; a built sheet never holds one, but one must not slip through.
  if (/<\/style/i.test(text)) throw new Error(`${fileName} cannot be written into the start document`);
  return text;
}

/**
 * `document`: the program's start document (other pages built with the same configuration, such as test pages, are
 * left as they are); `programModule`: the module the start document's entry imports after the first frames.
 */
export function startScreen(options: { root: string; define: Record<string, string>; document: string; programModule: string }): Plugin {
  return {
    name: 'quillon-start-screen',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html, context) {
        if (context.filename !== options.document) return html;
        const markup = await renderStartScreen(options.root, options.define);
        if (!html.includes(emptyRoot)) throw new Error(`the start document has no ${emptyRoot} to draw the start screen beside`);
        // Inline scripts are barred by the window's policy except this one, allowed by its hash (the host's policy).
        const tags: HtmlTagDescriptor[] = [{ tag: 'script', children: resumeFlagScript, injectTo: 'head-prepend' }];
        // The entry's own sheets (theme and page basics) are written in place of their links.
        let page = html;
        for (const sheet of context.chunk?.viteMetadata?.importedCss ?? []) {
          const link = new RegExp(`<link rel="stylesheet"[^>]*href="/${escapeRegExp(sheet)}"[^>]*>`);
          if (!link.test(page)) throw new Error(`the start document does not link ${sheet}`);
          page = page.replace(link, () => `<style>${styleSheet(context.bundle, sheet)}</style>`);
        }
        // The program's sheets (the sign-in form's among them) too. The program's chunk itself is neither preloaded nor
        // parsed before the form has been painted: fetching and compiling it would hold up that frame. A disabled link
        // names each written sheet, so the module loader sees it as present and does not fetch it a second time.
        const program = Object.values(context.bundle ?? {}).find(
          (output): output is OutputChunk => output.type === 'chunk' && output.facadeModuleId?.endsWith(options.programModule) === true,
        );
        if (!program) throw new Error(`the build has no chunk for ${options.programModule}`);
        for (const sheet of program.viteMetadata?.importedCss ?? []) {
          tags.push({ tag: 'style', children: styleSheet(context.bundle, sheet), injectTo: 'head' });
          tags.push({ tag: 'link', attrs: { rel: 'stylesheet', href: `/${sheet}`, disabled: true }, injectTo: 'head' });
        }
        return { html: page.replace(emptyRoot, `${emptyRoot}<div id="${startScreenId}">${markup}</div>`), tags };
      },
    },
  };
}
