// What the content plane shows when no document is active: the ways to open
// one, the formats it takes, and the last few recent files.
import { shortcutLabel } from '../commands/platform';
import { FormatBadge } from '../sidebar/badge';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';

const CHIPS = ['md', 'txt', 'pdf', 'html', 'docx', 'images'] as const;
const RECENT_SHOWN = 5;

const cardBase =
  'tl-focus tl-press group flex flex-col items-start gap-1 rounded-xl border px-4 py-3 text-left transition-colors hover:border-copper';

function Card({ label, hint, title, primary = false, onRun }: { label: string; hint: string; title: string; primary?: boolean; onRun(): void }) {
  return (
    <button
      type="button"
      title={title}
      data-tl-empty-action={label}
      onClick={onRun}
      className={`${cardBase} ${primary ? 'border-copper/70 bg-copper/10' : 'border-line bg-panel hover:bg-panel-2'}`}
    >
      <span className="text-[13px] font-medium text-paper">{label}</span>
      <span className="font-mono text-[11px] text-muted">{hint}</span>
    </button>
  );
}

function Illustration() {
  return (
    <svg aria-hidden="true" width="88" height="72" viewBox="0 0 88 72" fill="none" className="mx-auto mb-5">
      <rect x="22" y="6" width="44" height="58" rx="6" className="fill-panel stroke-line" strokeWidth="1.5" transform="rotate(-8 44 35)" />
      <rect x="24" y="8" width="44" height="58" rx="6" className="fill-panel stroke-line" strokeWidth="1.5" />
      <path d="M33 24h26M33 32h26M33 40h18" className="stroke-muted" strokeWidth="2" strokeLinecap="round" opacity="0.55" />
      <circle cx="66" cy="56" r="11" className="fill-copper" />
      <path d="M66 51v10M61 56h10" stroke="var(--ink)" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

export function EmptyState({ controller }: { controller: WorkspaceController }) {
  const recent = useWorkspaceState(controller, (s) => s.recent);
  const shown = recent.slice(0, RECENT_SHOWN);
  return (
    <div data-tl-empty-state="" className="absolute inset-0 flex items-center justify-center overflow-auto p-8">
      <div className="w-full max-w-md text-center">
        <Illustration />
        <h2 className="text-[20px] font-semibold tracking-tight text-paper">Open a document to read.</h2>
        <p className="mt-2 text-[13px] text-muted">Local files stay local. Pick a document, start a draft, or open a URL preview.</p>
        <div className="mt-6 grid grid-cols-2 gap-2.5">
          <Card
            primary
            label="Open file…"
            hint={shortcutLabel('Ctrl+O')}
            title={`Open a file (${shortcutLabel('Ctrl+O')})`}
            onRun={() => void controller.onOpenDialog()}
          />
          <Card
            label="New text"
            hint={shortcutLabel('Ctrl+N')}
            title={`New text draft (${shortcutLabel('Ctrl+N')})`}
            onRun={() => controller.newDocument('txt')}
          />
          <Card label="Open URL…" hint="localhost" title="Open a URL preview" onRun={() => controller.openUrlDialog()} />
          <Card
            label="From clipboard"
            hint={shortcutLabel('Ctrl+Shift+V')}
            title={`Open files, an image, or text from the clipboard (${shortcutLabel('Ctrl+Shift+V')})`}
            onRun={() => void controller.openFromClipboard()}
          />
        </div>
        <ul aria-label="Formats" className="mt-5 flex flex-wrap justify-center gap-1.5">
          {CHIPS.map((chip) => (
            <li key={chip} className="rounded-full border border-line px-2 py-0.5 font-mono text-[11px] text-muted">
              {chip}
            </li>
          ))}
        </ul>
        <p className="mt-3 text-[12px] text-muted">…or drag them onto the window</p>
        {shown.length > 0 ? (
          <section aria-label="Recent" data-tl-empty-recent="" className="mt-7 text-left">
            <h3 className="mb-1.5 px-2 text-[11px] font-semibold tracking-[0.12em] text-muted uppercase">Recent</h3>
            <ul className="flex flex-col">
              {shown.map((entry) => (
                <li key={entry.token}>
                  <button
                    type="button"
                    title={entry.displayName}
                    onClick={() => void controller.openRecent(entry)}
                    className="tl-focus flex w-full items-center gap-2.5 rounded-md px-2 py-1.5 text-[13px] text-paper hover:bg-panel-2"
                  >
                    <FormatBadge path={entry.displayName} format={entry.format} size={14} />
                    <span className="truncate">{entry.displayName}</span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
      </div>
    </div>
  );
}
