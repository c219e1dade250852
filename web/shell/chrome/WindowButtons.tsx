// Minimise, maximise and close, drawn by the page because the window has no
// native decorations on this platform.
import { useEffect, useState, type ReactNode } from 'react';
import { closeWindow, isWindowMaximized, listen, minimizeWindow, toggleMaximizeWindow } from '../bridge';

/**
 * Follows the window's maximised state: asked at start and after every
 * resize, and told by the shell whenever the window manager changes it (a
 * maximise request is answered later, so asking right after it is too early).
 */
export function useWindowMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let live = true;
    const ask = () => void isWindowMaximized().then((value) => live && setMaximized(value));
    ask();
    window.addEventListener('resize', ask);
    let stop: (() => void) | null = null;
    void listen<{ maximized?: unknown }>('window-maximized', (payload) => {
      if (live && typeof payload?.maximized === 'boolean') setMaximized(payload.maximized);
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    return () => {
      live = false;
      window.removeEventListener('resize', ask);
      stop?.();
    };
  }, []);
  return maximized;
}

const base =
  'tl-focus tl-focus-inset flex h-full w-[46px] items-center justify-center text-chrome-muted transition-colors duration-100 hover:text-chrome-paper';

function WindowButton({
  name,
  label,
  danger = false,
  onPress,
  children,
}: {
  name: 'minimize' | 'maximize' | 'close';
  label: string;
  danger?: boolean;
  onPress(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-tl-window-button={name}
      onClick={onPress}
      className={`${base} ${danger ? 'hover:bg-danger hover:text-[#fff] active:bg-danger-hi' : 'hover:bg-chrome-hover active:bg-chrome-2'}`}
    >
      <svg aria-hidden="true" width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" strokeWidth="1.1">
        {children}
      </svg>
    </button>
  );
}

export function WindowButtons() {
  const maximized = useWindowMaximized();
  return (
    <div role="group" aria-label="Window" data-tl-window-buttons="" className="flex h-full shrink-0 items-stretch">
      <WindowButton name="minimize" label="Minimize" onPress={() => void minimizeWindow()}>
        <path d="M0.5 5.5h9" />
      </WindowButton>
      <WindowButton
        name="maximize"
        label={maximized ? 'Restore' : 'Maximize'}
        onPress={() => void toggleMaximizeWindow()}
      >
        {maximized ? (
          <>
            <rect x="0.55" y="2.55" width="6.9" height="6.9" rx="0.6" />
            <path d="M2.55 2.5V1.2a.65.65 0 0 1 .65-.65h5.6a.65.65 0 0 1 .65.65v5.6a.65.65 0 0 1-.65.65H7.5" />
          </>
        ) : (
          <rect x="0.55" y="0.55" width="8.9" height="8.9" rx="0.8" />
        )}
      </WindowButton>
      <WindowButton name="close" label="Close" danger onPress={() => void closeWindow()}>
        <path d="M0.7 0.7l8.6 8.6M9.3 0.7L0.7 9.3" />
      </WindowButton>
    </div>
  );
}
