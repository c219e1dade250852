// The pane's one line of status: loading, or why the document cannot be shown.
export function Status({ text, error = false }: { text: string; error?: boolean }) {
  return (
    <div data-tl-docx-status={error ? 'error' : 'loading'} role={error ? 'alert' : 'status'} className="flex h-full items-center justify-center p-6 text-[13px] text-muted">
      <span className={error ? 'text-danger' : ''}>{text}</span>
    </div>
  );
}
