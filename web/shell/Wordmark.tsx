/** The product mark (a tumbling-block tile) and name, its second half in the accent colour. */
export function Wordmark({ className = '' }: { className?: string }) {
  return (
    <div className={['flex items-center gap-3', className].filter(Boolean).join(' ')}>
      <svg viewBox="5 4 22 24" aria-hidden="true" className="h-8 w-8 shrink-0">
        <path d="M16 16 6.47 10.5 16 5l9.53 5.5z" fill="var(--chrome-muted)" />
        <path d="M16 16 25.53 10.5v11L16 27z" fill="var(--copper)" />
        <path d="M16 16v11l-9.53-5.5v-11z" fill="var(--chrome)" />
      </svg>
      <h1 className="font-wordmark text-[34px] leading-none tracking-tight text-paper">
        Tes<span className="text-copper">sel</span>
      </h1>
    </div>
  );
}
