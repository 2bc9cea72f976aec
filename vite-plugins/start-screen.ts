// Draws the blank sign-in form into the start document at build time (see ui/core/start-screen.ts for why), and adds
// the small first script that keeps it hidden on computers that resume a session or a saved sign-in.
import react from '@vitejs/plugin-react';
import type { OutputChunk } from 'rolldown';
import { createServer, type HtmlTagDescriptor, type Plugin } from 'vite';
import { resumeFlagScript, startScreenId } from '../ui/core/start-screen.ts';

const flagFile = 'start-flag.js';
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

/**
 * `document`: the program's start document (other pages built with the same configuration, such as test pages, are
 * left as they are); `programModule`: the module the start document's entry imports after the first frame.
 */
export function startScreen(options: { root: string; define: Record<string, string>; document: string; programModule: string }): Plugin {
  return {
    name: 'quillon-start-screen',
    apply: 'build',
    generateBundle() {
      const buildsDocument = [...this.getModuleIds()].includes(options.document);
      if (buildsDocument) this.emitFile({ type: 'asset', fileName: flagFile, source: `${resumeFlagScript}\n` });
    },
    transformIndexHtml: {
      order: 'post',
      async handler(html, context) {
        if (context.filename !== options.document) return html;
        const markup = await renderStartScreen(options.root, options.define);
        if (!html.includes(emptyRoot)) throw new Error(`the start document has no ${emptyRoot} to draw the start screen beside`);
        const tags: HtmlTagDescriptor[] = [{ tag: 'script', attrs: { src: `/${flagFile}` }, injectTo: 'head-prepend' }];
        // The program's own chunk is imported after the first frame, but it is fetched and parsed at once, and its
        // style sheet (the sign-in form's among them) is part of the start document so that the drawn form is styled.
        const program = Object.values(context.bundle ?? {}).find(
          (output): output is OutputChunk => output.type === 'chunk' && output.facadeModuleId?.endsWith(options.programModule) === true,
        );
        if (!program) throw new Error(`the build has no chunk for ${options.programModule}`);
        for (const sheet of program.viteMetadata?.importedCss ?? []) {
          tags.push({ tag: 'link', attrs: { rel: 'stylesheet', crossorigin: true, href: `/${sheet}` }, injectTo: 'head' });
        }
        for (const file of [program.fileName, ...program.imports.filter((name) => name !== context.chunk?.fileName)]) {
          tags.push({ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${file}` }, injectTo: 'head' });
        }
        return { html: html.replace(emptyRoot, `${emptyRoot}<div id="${startScreenId}">${markup}</div>`), tags };
      },
    },
  };
}
