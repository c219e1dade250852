import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/app.css';
import { App } from './App';
import { installWindowOpenOverride, listenDropDebug } from './bridge';
import { installDiagnostics, markBundleStart } from './diagnostics';
import { ErrorBoundary } from './ErrorBoundary';
import { beginEarlyOpen } from './session/early';
import { SettingsProvider } from './settings';
import { preloadPane, warmPane } from './workspace';
import { showWindowOnce } from './window';

markBundleStart();

function boot(): void {
  // A backend test that starts the app bare drives the page itself: no UI, no shell calls.
  if (window.__TESSEL_BARE__ === true) return;

  installDiagnostics();
  installWindowOpenOverride();
  void listenDropDebug();
  // The files asked for on the command line are read while the workspace is put on screen.
  beginEarlyOpen({ load: (format) => preloadPane(format), warm: warmPane });

  // The webview's own context menu (reload, inspect) has no place in the app;
  // the content plane opens its own menu from its own listener.
  document.addEventListener('contextmenu', (event) => event.preventDefault(), { capture: true });

  const root = document.getElementById('root');
  if (!root) throw new Error('Missing #root');
  createRoot(root).render(
    <StrictMode>
      {/* A crash before the first frame would otherwise leave the window hidden for good. */}
      <ErrorBoundary label="Tessel" onCrash={() => void showWindowOnce()}>
        <SettingsProvider>
          <App />
        </SettingsProvider>
      </ErrorBoundary>
    </StrictMode>,
  );
}

boot();
