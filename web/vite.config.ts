/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The backend embeds dist/ into the binary and serves it at the root of its own
// scheme, so every asset URL is absolute from "/" and nothing may come from the
// network at run time.
const pkg = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string };

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  publicDir: 'public',
  plugins: [react(), tailwindcss()],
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
