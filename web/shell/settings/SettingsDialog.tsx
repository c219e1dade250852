// The preferences window: a modal with the sections listed on the left and the
// chosen one on the right. It keeps focus inside while open and gives it back
// to whatever had it when it closes.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { DiagnosticsSection } from '../DiagnosticsSection';
import { useDialogKeys } from '../workspace/dialogKeys';
import { AboutSection } from './AboutSection';
import { cx, SectionHeader } from './controls';
import { EditorSection } from './EditorSection';
import { PrivacySection } from './PrivacySection';
import { useSettings } from './SettingsProvider';
import { ThemeSection } from './ThemeSection';
import { TypographySection } from './TypographySection';

export type SettingsSectionId = 'about' | 'diagnostics' | 'theme' | 'typography' | 'editor' | 'privacy';

interface SectionInfo {
  id: SettingsSectionId;
  title: string;
  description?: string;
}

export const SETTINGS_GROUPS: readonly { title: string; sections: readonly SectionInfo[] }[] = [
  {
    title: 'App',
    sections: [
      { id: 'about', title: 'About' },
      { id: 'diagnostics', title: 'Diagnostics', description: 'Local troubleshooting information and support tools.' },
    ],
  },
  {
    title: 'Preferences',
    sections: [
      { id: 'theme', title: 'Theme', description: 'Choose the surfaces and accents used across Tessel.' },
      { id: 'typography', title: 'Typography', description: 'Set interface and document reading type.' },
      { id: 'editor', title: 'Editor', description: 'Control writing and source-editing behavior.' },
      { id: 'privacy', title: 'Privacy', description: 'Choose what Tessel remembers on this device.' },
    ],
  },
];

const SECTIONS = SETTINGS_GROUPS.flatMap((group) => group.sections);

/** How long the dialog stays on screen to play its closing animation. */
const LEAVE_MS = 80;

/**
 * The section a request names: a section id or title in any case, "updates"
 * for the update controls in About; anything else opens About.
 */
export function resolveSection(requested: string | undefined): SettingsSectionId {
  const wanted = requested?.trim().toLowerCase() ?? '';
  if (wanted === 'updates') return 'about';
  return SECTIONS.find((section) => section.id === wanted || section.title.toLowerCase() === wanted)?.id ?? 'about';
}

export interface SettingsDialogProps {
  open: boolean;
  onClose: () => void;
  /** The section to open on; About when not given or not known. */
  initialSection?: string;
}

export function SettingsDialog({ open, onClose, initialSection }: SettingsDialogProps) {
  // Stays mounted briefly after closing so the closing animation can play.
  const [shown, setShown] = useState(open);
  if (open && !shown) setShown(true);
  useEffect(() => {
    if (open || !shown) return;
    const timer = setTimeout(() => setShown(false), LEAVE_MS);
    return () => clearTimeout(timer);
  }, [open, shown]);

  if (!shown) return null;
  return <DialogWindow open={open} onClose={onClose} initialSection={initialSection} />;
}

function DialogWindow({ open, onClose, initialSection }: SettingsDialogProps) {
  const [section, setSection] = useState<SettingsSectionId>(() => resolveSection(initialSection));
  const windowRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  });
  const titleId = useId();
  const headingId = useId();

  // Controls inside that use Escape themselves (an open menu) get it first;
  // focus that escapes the dialog is brought back inside.
  useDialogKeys(windowRef, {
    active: open,
    onEscape: () => onCloseRef.current(),
    initialFocus: '[aria-current="page"]',
    escape: 'bubble',
    holdFocus: true,
  });

  const info = SECTIONS.find((candidate) => candidate.id === section)!;

  return (
    <div
      data-tl-settings-backdrop=""
      className={cx(
        'fixed inset-0 z-50 flex items-center justify-center bg-[rgb(0_0_0/0.38)] p-6',
        !open && 'pointer-events-none',
      )}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={windowRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        inert={!open}
        data-tl-settings=""
        className={cx(
          'tl-pop-modal flex h-[min(76vh,620px)] w-full max-w-[800px] overflow-hidden rounded-xl border border-line',
          'bg-ink text-paper shadow-[0_24px_64px_-12px_rgb(0_0_0/0.45)] outline-none',
          open ? 'tl-pop-in' : 'tl-pop-out',
        )}
      >
        <nav aria-labelledby={titleId} className="tl-chrome flex w-[196px] shrink-0 flex-col bg-panel px-3 pt-4 pb-3">
          <h2 id={titleId} className="px-2 text-[15px] font-semibold tracking-tight text-paper">
            Settings
          </h2>
          {SETTINGS_GROUPS.map((group) => (
            <div key={group.title} role="group" aria-label={group.title} className="mt-5">
              <div className="px-2 pb-1.5 text-[10.5px] font-semibold tracking-[0.12em] text-muted-2 uppercase">
                {group.title}
              </div>
              <ul className="flex flex-col gap-0.5">
                {group.sections.map((item) => {
                  const on = item.id === section;
                  return (
                    <li key={item.id}>
                      <button
                        type="button"
                        aria-current={on ? 'page' : undefined}
                        data-tl-settings-nav={item.id}
                        onClick={() => setSection(item.id)}
                        className={cx(
                          'tl-focus w-full rounded-md px-2 py-1.5 text-left text-[13px] transition-colors',
                          on ? 'bg-panel-2 font-medium text-paper' : 'text-muted hover:bg-ink hover:text-paper',
                        )}
                      >
                        {item.title}
                      </button>
                    </li>
                  );
                })}
              </ul>
            </div>
          ))}
        </nav>
        <div className="relative flex min-w-0 flex-1 flex-col">
          <button
            type="button"
            aria-label="Close settings"
            onClick={onClose}
            className="tl-focus tl-press absolute top-3 right-3 z-10 flex size-7 items-center justify-center rounded-md text-[13px] text-muted transition-colors hover:bg-panel-2 hover:text-paper"
          >
            ✕
          </button>
          <section
            key={section}
            data-tl-settings-section={section}
            aria-labelledby={info.description ? headingId : undefined}
            aria-label={info.description ? undefined : info.title}
            className="min-h-0 flex-1 overflow-y-auto px-7 pt-6 pb-7"
          >
            {info.description && <SectionHeader id={headingId} title={info.title} description={info.description} />}
            <SectionBody id={section} />
          </section>
        </div>
      </div>
    </div>
  );
}

function SectionBody({ id }: { id: SettingsSectionId }): ReactNode {
  switch (id) {
    case 'about':
      return <AboutSection />;
    case 'diagnostics':
      return <DiagnosticsBody />;
    case 'theme':
      return <ThemeSection />;
    case 'typography':
      return <TypographySection />;
    case 'editor':
      return <EditorSection />;
    case 'privacy':
      return <PrivacySection />;
  }
}

function DiagnosticsBody() {
  const { settings, update } = useSettings();
  return (
    <DiagnosticsSection enabled={settings.diagnostics} onEnabledChange={(diagnostics) => update({ diagnostics })} />
  );
}
