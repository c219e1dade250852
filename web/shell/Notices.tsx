// Short outcomes shown as toasts in the bottom corner; each leaves on its own after a few seconds.
import { useCallback, useMemo, useRef, useState } from 'react';

export const NOTICE_MS = 5000;

interface Notice {
  id: number;
  text: string;
}

export interface NoticeQueue {
  list: readonly Notice[];
  info: (text: string) => void;
  dismiss: (id: number) => void;
}

export function useNotices(): NoticeQueue {
  const [list, setList] = useState<Notice[]>([]);
  const next = useRef(1);
  const dismiss = useCallback((id: number) => setList((current) => current.filter((notice) => notice.id !== id)), []);
  const info = useCallback(
    (text: string) => {
      const id = next.current++;
      setList((current) => [...current, { id, text }]);
      setTimeout(() => dismiss(id), NOTICE_MS);
    },
    [dismiss],
  );
  return useMemo(() => ({ list, info, dismiss }), [list, info, dismiss]);
}

export function Notices({ notices }: { notices: NoticeQueue }) {
  return (
    <div role="status" aria-live="polite" className="pointer-events-none fixed right-4 bottom-4 z-50 flex flex-col items-end gap-2">
      {notices.list.map((notice) => (
        <div
          key={notice.id}
          data-tl-toast=""
          className="tl-toast pointer-events-auto max-w-sm rounded-lg border border-line bg-panel px-4 py-3 text-[13px] text-paper shadow-lg"
        >
          {notice.text}
        </div>
      ))}
    </div>
  );
}
