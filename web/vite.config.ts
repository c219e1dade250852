/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The backend embeds dist/ into the binary and serves it at the root of its own
// scheme, so every asset URL is absolute from "/" and nothing may come from the
// network at run time.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  publicDir: 'public',
  plugins: [react(), tailwindcss()],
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
