/// <reference types="vitest/config" />
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The backend embeds dist/ into the binary and serves it at the root of its own
// scheme, so every asset URL is absolute from "/" and nothing may come from the
// network at run time.
const pkg = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string };

// Module-preload hints (and their style sheets) for the lazily loaded chunks that every start
// needs anyway: the desktop shell's API, and the panes whose first document is often open at
// start. Vite hints only what the entry imports statically. The Word pane's own chunk is hinted,
// not its editor: the DOCX library is large and loads when a Word document first opens.
function startChunkPreloads(modules: RegExp[]): Plugin {
  return {
    name: 'tessel:start-chunk-preloads',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const tags = [];
        for (const chunk of Object.values(context.bundle ?? {})) {
          if (chunk.type !== 'chunk' || chunk.isEntry || !modules.some((m) => m.test(chunk.facadeModuleId ?? ''))) continue;
          tags.push({ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${chunk.fileName}` }, injectTo: 'head' as const });
          for (const css of chunk.viteMetadata?.importedCss ?? [])
            tags.push({ tag: 'link', attrs: { rel: 'stylesheet', crossorigin: true, href: `/${css}` }, injectTo: 'head' as const });
        }
        return tags;
      },
    },
  };
}

// PDF.js's worker, its decoder WebAssembly modules with their fallbacks, CMaps, standard fonts
// and colour profiles, served by the app itself under /pdfjs/ (the PDF viewer points PDF.js there).
const PDFJS_DIST = fileURLToPath(new URL('./node_modules/pdfjs-dist/', import.meta.url));
const PDFJS_FILES: readonly [from: string, to: string, keep: RegExp][] = [
  ['build', '', /^pdf\.worker\.min\.mjs$/],
  ['wasm', 'wasm/', /\.(wasm|js)$/],
  ['cmaps', 'cmaps/', /\.bcmap$/],
  ['standard_fonts', 'standard_fonts/', /\.(pfb|ttf)$/],
  ['iccs', 'iccs/', /\.icc$/],
];

function pdfjsAssets(): Plugin {
  const files = () =>
    PDFJS_FILES.flatMap(([from, to, keep]) =>
      readdirSync(PDFJS_DIST + from)
        .filter((name) => keep.test(name))
        .map((name) => ({ source: `${PDFJS_DIST}${from}/${name}`, url: `/pdfjs/${to}${name}` })),
    );
  return {
    name: 'tessel:pdfjs-assets',
    generateBundle() {
      for (const file of files()) this.emitFile({ type: 'asset', fileName: file.url.slice(1), source: readFileSync(file.source) });
    },
    configureServer(server) {
      const byUrl = new Map(files().map((file) => [file.url, file.source]));
      server.middlewares.use((request, response, next) => {
        const source = byUrl.get((request.url ?? '').split('?')[0]);
        if (!source) return next();
        response.setHeader('Content-Type', source.endsWith('.wasm') ? 'application/wasm' : source.endsWith('js') ? 'text/javascript' : 'application/octet-stream');
        response.end(readFileSync(source));
      });
    },
  };
}

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  publicDir: 'public',
  plugins: [react(), tailwindcss(), pdfjsAssets(), startChunkPreloads([/\/shell\/desktop\.ts$/, /\/panes\/pdf\//, /\/panes\/docx\/DocxPane\.tsx$/, /\/pdfjs-dist\/build\/pdf\.mjs$/])],
  define: {
    // The application version, shown in About; it matches the backend's project version.
    __APP_VERSION__: JSON.stringify(pkg.version),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
  },
  test: {
    environment: 'jsdom',
    include: ['shell/**/*.test.{ts,tsx}', 'panes/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
