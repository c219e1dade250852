import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DiagnosticsSection, OFF_TEXT, supportMailto, type DiagnosticsSectionProps } from './DiagnosticsSection';
import { clearDiagnostics, getDiagnostics, logError, logEvent } from './diagnostics';
import { installFakeShell, removeFakeShell } from './testShell';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;
const writeText = vi.fn<(text: string) => Promise<void>>();

function render(props: DiagnosticsSectionProps = {}): HTMLElement {
  container = document.createElement('div');
  document.body.replaceChildren(container);
  root = createRoot(container);
  act(() => root!.render(<DiagnosticsSection {...props} />));
  return container;
}

function button(text: string | RegExp): HTMLButtonElement {
  const found = [...container.querySelectorAll('button')].find((b) =>
    typeof text === 'string' ? b.textContent === text : text.test(b.textContent ?? ''),
  );
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

async function click(target: HTMLElement): Promise<void> {
  await act(async () => {
    target.click();
  });
}

function rows(): string[] {
  return [...container.querySelectorAll('[data-tl-diagnostics-list] li')].map((li) => li.textContent ?? '');
}

beforeEach(() => {
  localStorage.clear();
  clearDiagnostics();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  writeText.mockReset().mockResolvedValue(undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  vi.useRealTimers();
  removeFakeShell();
});

describe('DiagnosticsSection', () => {
  it('shows only the note when logging is off', () => {
    logEvent('open:start');
    render({ enabled: false });
    expect(container.textContent).toBe(OFF_TEXT);
    expect(container.querySelector('button')).toBeNull();
  });

  it('lists entries newest first with time, kind, message and detail', () => {
    vi.useFakeTimers({ now: new Date('2026-05-06T07:08:09.000Z') });
    logEvent('open:start');
    vi.setSystemTime(new Date('2026-05-06T07:08:11.000Z'));
    logError('open:error', 'file not found: /a.md');
    render();
    expect(rows()).toEqual(['07:08:11 error open:error — file not found: /a.md', '07:08:09 event open:start']);
  });

  it('says when nothing is recorded, and Refresh picks up new entries', async () => {
    render();
    expect(container.textContent).toContain('No diagnostics recorded yet.');
    logEvent('save:start');
    await click(button('Refresh'));
    expect(rows()).toHaveLength(1);
    expect(container.textContent).not.toContain('No diagnostics recorded yet.');
  });

  it('copies the log and shows the outcome for 1800 ms', async () => {
    vi.useFakeTimers();
    logEvent('open:start');
    render();
    await click(button('Copy log'));
    expect(writeText).toHaveBeenCalledWith(JSON.stringify(getDiagnostics(), null, 2));
    expect(button(/Copied/).textContent).toBe('Copied ✓');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1799);
    });
    expect(button(/Copied/)).toBeTruthy();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(button('Copy log')).toBeTruthy();
  });

  it('says when copying failed', async () => {
    writeText.mockRejectedValue(new Error('not allowed'));
    document.execCommand = vi.fn(() => false);
    render();
    await click(button('Copy log'));
    expect(button('Copy failed')).toBeTruthy();
  });

  it('clears the ring and the backend log, then shows the empty list', async () => {
    const shell = installFakeShell({ corda_logs_clear: () => null, corda_logs_write: () => null });
    logEvent('open:start');
    render();
    expect(rows()).toHaveLength(1);
    await click(button('Clear log'));
    await vi.waitFor(() => expect(container.textContent).toContain('No diagnostics recorded yet.'));
    expect(shell.invoke).toHaveBeenCalledWith('corda_logs_clear');
    expect(getDiagnostics()).toEqual([]);
  });

  it('copies the log before opening the support message', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    render({ supportEmail: 'help@example.com' });
    await click(button('Email to support'));
    expect(writeText).toHaveBeenCalledOnce();
    expect(open).toHaveBeenCalledWith(supportMailto('help@example.com', __APP_VERSION__), '_blank', 'noopener');
    expect(writeText.mock.invocationCallOrder[0]!).toBeLessThan(open.mock.invocationCallOrder[0]!);
  });

  it('turns logging off through its switch', () => {
    const onEnabledChange = vi.fn();
    render({ enabled: true, onEnabledChange });
    act(() => (container.querySelector('[aria-label="Diagnostic log off"]') as HTMLButtonElement).click());
    expect(onEnabledChange).toHaveBeenCalledWith(false);
  });
});

it('addresses the support message with the version in the subject and a paste line in the body', () => {
  const url = new URL(supportMailto('help@example.com', '1.4.2'));
  expect(url.protocol).toBe('mailto:');
  expect(url.pathname).toBe('help@example.com');
  expect(url.searchParams.get('subject')).toBe('Tessel 1.4.2 diagnostics');
  expect(url.searchParams.get('body')).toMatch(/paste it below the dashed line[\s\S]*\n-{10,}\n/i);
});
