import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

type Bridge = typeof import('./bridge');
let bridge: Bridge;

beforeEach(async () => {
  vi.resetModules();
  bridge = await import('./bridge');
});

afterEach(removeFakeShell);

describe('outside the desktop app', () => {
  it('answers the outside values without a shell', async () => {
    expect(bridge.isDesktop()).toBe(false);
    await expect(bridge.initialOpenPaths()).resolves.toEqual([]);
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(false);
    const unlisten = await bridge.listen('open-file', () => {});
    expect(() => unlisten()).not.toThrow();
    await expect(bridge.invoke('initial_open_paths')).rejects.toBeInstanceOf(Error);
    await expect(bridge.shellCall('show_window')).rejects.toBeInstanceOf(Error);
  });

  it('does not take a null bridge object for the shell', () => {
    (window as { tesselShell?: unknown }).tesselShell = null;
    expect(bridge.isDesktop()).toBe(false);
  });
});

describe('inside the desktop app', () => {
  it('passes command and arguments through exactly', async () => {
    const shell = installFakeShell({ read_document: () => ({ path: '/a.md' }), initial_open_paths: () => [] });
    const args = { path: '/a.md' };
    await expect(bridge.invoke('read_document', args)).resolves.toEqual({ path: '/a.md' });
    await bridge.initialOpenPaths();
    expect(shell.invoke.mock.calls).toEqual([['read_document', args], ['initial_open_paths']]);
    expect(shell.invoke.mock.calls[0]![1]).toBe(args);
  });

  it.each([
    ['a command failure', { code: 'not_found', message: 'File not found: /a.md' }],
    ['a shell error', 'unknown command: nope'],
  ])('rejects with %s unchanged', async (_kind, rejection) => {
    installFakeShell({
      nope: () => {
        throw rejection;
      },
    });
    await expect(bridge.invoke('nope')).rejects.toBe(rejection);
  });

  it('lets an initial_open_paths failure reach the caller and drops non-path entries', async () => {
    const failure = { code: 'internal', message: 'queue poisoned' };
    const shell = installFakeShell({
      initial_open_paths: () => {
        throw failure;
      },
    });
    await expect(bridge.initialOpenPaths()).rejects.toBe(failure);
    shell.invoke.mockResolvedValueOnce(['/a.md', 7, null, '/b.pdf']);
    await expect(bridge.initialOpenPaths()).resolves.toEqual(['/a.md', '/b.pdf']);
  });

  it.each([
    [true, true],
    [false, false],
    ['yes', false],
    [null, false],
  ])('reads is_setup_restore_active %j as %j', async (answer, expected) => {
    installFakeShell({ is_setup_restore_active: () => answer });
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(expected);
  });

  it('counts a failing is_setup_restore_active as not active', async () => {
    installFakeShell({});
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(false);
  });

  it('delivers events until unlistened', async () => {
    const shell = installFakeShell();
    const seen: unknown[] = [];
    const unlisten = await bridge.listen('open-file', (payload) => seen.push(payload));
    shell.emit('open-file', '/a.md');
    unlisten();
    shell.emit('open-file', '/b.md');
    expect(seen).toEqual(['/a.md']);
    expect(shell.listenerCount('open-file')).toBe(0);
  });
});

describe('helpers', () => {
  it.each([
    ['/home/u/notes.md', 'notes.md'],
    ['C:\\Users\\u\\x.docx', 'x.docx'],
    ['plain.txt', 'plain.txt'],
    ['/dir/', ''],
  ])('baseName(%j) is %j', (path, name) => {
    expect(bridge.baseName(path)).toBe(name);
  });

  it.each([
    [new Error('boom'), 'boom'],
    ['plain text', 'plain text'],
    [{ code: 'not_found', message: 'File not found' }, 'File not found'],
    [{ error: 'bad' }, 'bad'],
    [{ code: 'io' }, 'io'],
    [{ n: 1 }, '{"n":1}'],
    [42, '42'],
  ])('errorMessage(%j) is %j', (err, text) => {
    expect(bridge.errorMessage(err)).toBe(text);
  });
});

describe('format table helpers', () => {
  it('parses the embedded table in order, ignoring the comment line', async () => {
    const { FORMAT_ROWS, parseFormatTable } = await import('./formats');
    expect(FORMAT_ROWS).toHaveLength(86);
    expect(FORMAT_ROWS.slice(0, 3).map((row) => row.extension)).toEqual(['md', 'markdown', 'mdx']);
    expect(FORMAT_ROWS.filter((row) => row.format === 'txt')).toHaveLength(70);
    expect(FORMAT_ROWS.find((row) => row.extension === 'svg')).toEqual({
      extension: 'svg',
      format: 'image',
      mime: 'image/svg+xml',
    });
    expect(parseFormatTable('# c\r\n\r\n md \t txt \r\nx\tpdf\tapplication/pdf')).toEqual([
      { extension: 'md', format: 'txt' },
      { extension: 'x', format: 'pdf', mime: 'application/pdf' },
    ]);
  });

  it.each([
    ['Makefile', 'txt'],
    ['/home/u/.env', 'txt'],
    ['a.MD', 'md'],
    ['notes.', 'unknown'],
    ['C:\\Users\\u\\x.docx', 'docx'],
    ['Photo.JPG', 'image'],
    ['/a/icon.svg', 'image'],
    ['x.Dockerfile', 'txt'],
    ['page.HTM', 'html'],
    ['deck.doc', 'unknown'],
    ['archive.zip', 'unknown'],
    ['..foo', 'unknown'],
    ['/a/b/..', 'txt'],
    ['/dir.md/README', 'txt'],
    ['story.mdx', 'mdx'],
    ['report.pdf', 'pdf'],
  ])('detectFormat(%j) is %j', (path, format) => {
    expect(bridge.detectFormat(path)).toBe(format);
  });

  it.each([
    ['/n/notes.md', 'notes'],
    ['archive.v2', 'archive.v2'],
    ['.env', '.env'],
    ['C:\\x\\Report.PDF', 'Report'],
    ['notes.', 'notes.'],
    ['Makefile', 'Makefile'],
    ['a.b.txt', 'a.b'],
  ])('documentStem(%j) is %j', (path, stem) => {
    expect(bridge.documentStem(path)).toBe(stem);
  });

  it.each([
    ['report.DOCX', false],
    ['deck.pptx', true],
    ['clip.MOV', true],
    ['/x/archive.tar.gz', true],
    ['notes.md', false],
    ['Makefile', false],
    ['scan.tiff', true],
  ])('isUnsupportedExtension(%j) is %j', (path, refused) => {
    expect(bridge.isUnsupportedExtension(path)).toBe(refused);
  });
});

describe('naming helpers', () => {
  it.each([
    ['untitled:7', 'Untitled 7'],
    ['untitled:12', 'Untitled 12'],
    ['/home/u/plan.md', 'plan.md'],
  ])('displayName(%j) is %j', (path, name) => {
    expect(bridge.displayName(path)).toBe(name);
  });

  it.each([
    ['  hello   world again ', 'hello world'],
    ['one', 'one'],
    [' \n\t ', 'Untitled'],
    ['', 'Untitled'],
    ['a'.repeat(40), `${'a'.repeat(28)}…`],
    ['abcdefghijklmn opqrstuvwxyz12', 'abcdefghijklmn opqrstuvwxyz1…'],
    ['line one\nline two', 'line one'],
    ['😀'.repeat(30), `${'😀'.repeat(28)}…`],
  ])('titleFromText(%j) is %j', (text, title) => {
    expect(bridge.titleFromText(text)).toBe(title);
  });

  it.each([
    ['  My: notes?.  ', 'My notes'],
    ['con', null],
    ['LPT3', null],
    ['Com9', null],
    ['COM10', 'COM10'],
    ['\u0001\u0002\u001f', null],
    ['...', null],
    ['a/b\\c*d"e<f>g|h', 'abcdefgh'],
    ['tab\there\nand  there', 'tabhereand there'],
    ['a \u00a0 b\u2003\u2003c', 'a b c'],
    ['..hidden..', 'hidden'],
    [`${'x'.repeat(48)}. .yyyyyyyyyy`, 'x'.repeat(48)],
    ['x'.repeat(60), 'x'.repeat(50)],
  ])('sanitizeFileName(%j) is %j', (name, clean) => {
    expect(bridge.sanitizeFileName(name)).toBe(clean);
  });

  it.each([
    ['preview', 'preview'],
    ['source', 'source'],
    ['interactive', 'interactive'],
    ['split', 'source'],
    ['edit', 'preview'],
    ['Preview', undefined],
    [null, undefined],
    [3, undefined],
  ])('mapLastView(%j) is %j', (view, mapped) => {
    expect(bridge.mapLastView(view)).toBe(mapped);
  });

  it.each([
    ['docs/page', 'https://docs/page'],
    ['example.com', 'https://example.com'],
    ['https://example.com/a', 'https://example.com/a'],
    ['HTTP://EXAMPLE.COM', 'HTTP://EXAMPLE.COM'],
    ['mailto:help@example.com', 'mailto:help@example.com'],
    ['x-custom+1.b-c:thing', 'x-custom+1.b-c:thing'],
    ['1password:open', 'https://1password:open'],
    ['  example.com  ', 'https://example.com'],
  ])('normalizeExternalUrl(%j) is %j', (text, url) => {
    expect(bridge.normalizeExternalUrl(text)).toBe(url);
  });

  const token = `stream-${'0123456789abcdef'.repeat(2)}`;
  it.each([
    ['linux', `tessel-stream://localhost/${token}?t=1700000000123`],
    ['macos', `tessel-stream://localhost/${token}?t=1700000000123`],
    ['windows', `http://tessel-stream.localhost/${token}?t=1700000000123`],
  ])('streamUrl on %s', (platform, url) => {
    expect(bridge.streamUrl(token, 1700000000123, platform)).toBe(url);
  });

  it('takes the stream URL form from the running shell', () => {
    installFakeShell();
    expect(bridge.streamUrl('stream-ab', 5)).toBe('tessel-stream://localhost/stream-ab?t=5');
  });
});

describe('wrappers outside the desktop app', () => {
  it.each<[string, () => Promise<unknown>, unknown]>([
    ['readDocument', () => bridge.readDocument('/d/Photo.PNG'), { path: '/d/Photo.PNG', displayName: 'Photo.PNG', format: 'image', content: '' }],
    ['fileFingerprint', () => bridge.fileFingerprint('/a.md'), null],
    ['readRelativeAsset', () => bridge.readRelativeAsset('/s/i.html', 'a.css', '/s'), null],
    ['readRelativeScript', () => bridge.readRelativeScript('/s/i.html', 'a.js'), null],
    ['grantRelativeFile', () => bridge.grantRelativeFile('/s/i.html', 'b.html'), null],
    ['listSiblingImages', () => bridge.listSiblingImages('/p/a.png'), []],
    ['watchFiles', () => bridge.watchFiles(['/a.md']), undefined],
    ['revokePath', () => bridge.revokePath('/a.md'), undefined],
    ['readClipboardContent', () => bridge.readClipboardContent(), { kind: 'empty' }],
    ['printCurrentWebview', () => bridge.printCurrentWebview(), false],
    ['listSystemFonts', () => bridge.listSystemFonts(), []],
    ['loadSession', () => bridge.loadSession(), []],
    ['loadSetupRecovery', () => bridge.loadSetupRecovery(), null],
    ['settingsGet', () => bridge.settingsGet('tl.settings.v1'), null],
    ['saveFileDialog', () => bridge.saveFileDialog('a.md', 'md'), null],
    ['grantKnownFileToken', () => bridge.grantKnownFileToken('known:00'), null],
    ['openLinkedDocument', () => bridge.openLinkedDocument('b.md'), null],
    ['regrantSavedTarget', () => bridge.regrantSavedTarget('/a.md'), null],
    ['listRecent', () => bridge.listRecent(), []],
    ['togglePin', () => bridge.togglePin('/a.md'), false],
    ['isPinnedPath', () => bridge.isPinnedPath('/a.md'), false],
    ['checkForUpdate', () => bridge.checkForUpdate(), null],
    ['isWindowMaximized', () => bridge.isWindowMaximized(), false],
    ['closeWindow', () => bridge.closeWindow(), undefined],
    ['relaunchApp', () => bridge.relaunchApp(), undefined],
  ])('%s answers its outside value', async (_name, run, expected) => {
    await expect(run()).resolves.toEqual(expected);
  });

  it('refuses to save and to install updates', async () => {
    await expect(bridge.writeDocument('/a.md', 'x')).rejects.toThrow('Saving requires the desktop app.');
    await expect(bridge.writeDocumentBase64('/a.png', new Uint8Array([1]))).rejects.toThrow(
      'Saving requires the desktop app.',
    );
    await expect(bridge.installUpdate(() => {})).rejects.toThrow('This needs the Tessel desktop app.');
  });

  it('warns about the open dialog and opens links in a browser window', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await expect(bridge.openFileDialog()).resolves.toBeNull();
    expect(warn).toHaveBeenCalledOnce();
    await bridge.openExternal('example.com/x');
    expect(open).toHaveBeenCalledWith('https://example.com/x', '_blank', 'noopener');
  });
});

describe('wrappers inside the desktop app', () => {
  type Case = [string, () => Promise<unknown>, string, object | undefined, unknown, unknown];
  // name, call, command, arguments sent, backend answer, wrapper result
  it.each<Case>([
    ['fileFingerprint', () => bridge.fileFingerprint('/a.md'), 'file_fingerprint', { path: '/a.md' }, { mtime_ms: 17, size: 4 }, { mtimeMs: 17, size: 4 }],
    ['readRelativeAsset', () => bridge.readRelativeAsset('/s/i.html', 'a.css', '/s'), 'read_relative_asset', { docPath: '/s/i.html', rel: 'a.css', rootPath: '/s' }, { mime: 'text/css', base64: 'eA==' }, { mime: 'text/css', base64: 'eA==' }],
    ['readRelativeScript', () => bridge.readRelativeScript('/s/i.html', 'a.js'), 'read_relative_script', { docPath: '/s/i.html', rel: 'a.js', rootPath: null }, 'x()', 'x()'],
    ['grantRelativeFile', () => bridge.grantRelativeFile('/s/i.html', 'b.html', '/s'), 'grant_relative_file', { docPath: '/s/i.html', rel: 'b.html', rootPath: '/s' }, '/s/b.html', '/s/b.html'],
    ['listSiblingImages', () => bridge.listSiblingImages('/p/a.png'), 'list_sibling_images', { path: '/p/a.png' }, ['/p/a.png', '/p/b.png'], ['/p/a.png', '/p/b.png']],
    ['watchFiles', () => bridge.watchFiles(['/a.md']), 'watch_files', { paths: ['/a.md'] }, null, undefined],
    ['revokePath', () => bridge.revokePath('/a.md'), 'revoke_path', { path: '/a.md' }, null, undefined],
    ['writeDocument', () => bridge.writeDocument('/a.md', 'hi', 'windows-1252'), 'write_document', { path: '/a.md', content: 'hi', encoding: 'windows-1252' }, 'windows-1252', 'windows-1252'],
    ['writeDocument without encoding', () => bridge.writeDocument('/a.md', 'hi'), 'write_document', { path: '/a.md', content: 'hi' }, 'UTF-8', 'UTF-8'],
    ['openExternal', () => bridge.openExternal('docs/page'), 'open_external', { url: 'https://docs/page' }, null, undefined],
    ['editImageExternal', () => bridge.editImageExternal('/p/a.png'), 'edit_image_external', { path: '/p/a.png' }, null, undefined],
    ['openDevtools', () => bridge.openDevtools(), 'open_devtools', undefined, null, undefined],
    ['revealInFileExplorer', () => bridge.revealInFileExplorer('/a.md'), 'reveal_in_file_explorer', { path: '/a.md' }, null, undefined],
    ['printCurrentWebview', () => bridge.printCurrentWebview(), 'print_current_webview', undefined, null, true],
    ['setWindowCollapsed', () => bridge.setWindowCollapsed(true), 'set_window_collapsed', { collapsed: true }, null, undefined],
    ['listSystemFonts', () => bridge.listSystemFonts(), 'list_system_fonts', undefined, ['Inter', 7], ['Inter']],
    ['saveSession', () => bridge.saveSession([['/a.md', true], ['/b.md', false]]), 'save_session', { tabs: [['/a.md', true], ['/b.md', false]] }, null, undefined],
    ['loadSession', () => bridge.loadSession(), 'load_session', undefined, [['/a.md', true], ['/b', 'x'], 5], [['/a.md', true]]],
    ['clearSession', () => bridge.clearSession(), 'clear_session', undefined, null, undefined],
    ['saveSetupRecovery', () => bridge.saveSetupRecovery('{"v":1}'), 'save_setup_recovery', { snapshot: '{"v":1}' }, null, undefined],
    ['loadSetupRecovery', () => bridge.loadSetupRecovery(), 'load_setup_recovery', undefined, '{"v":1}', '{"v":1}'],
    ['clearSetupRecovery', () => bridge.clearSetupRecovery(), 'clear_setup_recovery', undefined, null, undefined],
    ['settingsGet', () => bridge.settingsGet('k'), 'settings_get', { key: 'k' }, 'v', 'v'],
    ['settingsSet', () => bridge.settingsSet('k', 'v'), 'settings_set', { key: 'k', value: 'v' }, null, undefined],
    ['saveFileDialog', () => bridge.saveFileDialog('a.md', 'md'), 'save_file_dialog', { defaultName: 'a.md', format: 'md' }, null, null],
    ['openFileDialog', () => bridge.openFileDialog(), 'open_file_dialog', undefined, '/a.md', '/a.md'],
    ['grantKnownFileToken', () => bridge.grantKnownFileToken('known:ab'), 'grant_known_file_token', { token: 'known:ab' }, '/a.md', '/a.md'],
    ['openLinkedDocument', () => bridge.openLinkedDocument('b.md'), 'open_linked_document', { target: 'b.md', from: null }, '/b.md', '/b.md'],
    ['openLinkedDocument from', () => bridge.openLinkedDocument('b.md', '/a.md'), 'open_linked_document', { target: 'b.md', from: '/a.md' }, '/b.md', '/b.md'],
    ['regrantSavedTarget', () => bridge.regrantSavedTarget('/a.md'), 'regrant_saved_target', { path: '/a.md' }, '/a.md', '/a.md'],
    ['listRecent', () => bridge.listRecent(), 'list_recent', { limit: 20 }, [{ path: '/a.md', display_name: 'a.md', format: 'md' }], [{ token: '/a.md', displayName: 'a.md', format: 'md' }]],
    ['recordRecent', () => bridge.recordRecent('/x/Photo.JPG'), 'record_recent', { path: '/x/Photo.JPG', displayName: 'Photo.JPG', format: 'image' }, null, undefined],
    ['togglePin', () => bridge.togglePin('/a.md'), 'toggle_pin', { path: '/a.md', displayName: 'a.md', format: 'md' }, true, true],
    ['isPinnedPath', () => bridge.isPinnedPath('/a.md'), 'is_pinned_path', { path: '/a.md' }, false, false],
    ['saveViewState', () => bridge.saveViewState('/a.pdf', 'preview', { page: 3 }), 'save_view_state', { path: '/a.pdf', lastView: 'preview', viewMeta: '{"page":3}' }, null, undefined],
    ['saveViewState without meta', () => bridge.saveViewState('/a.md', 'source'), 'save_view_state', { path: '/a.md', lastView: 'source', viewMeta: null }, null, undefined],
  ])('%s sends its arguments and maps the answer', async (_name, run, command, args, answer, result) => {
    const shell = installFakeShell({ [command]: () => answer });
    await expect(run()).resolves.toEqual(result);
    expect(shell.invoke.mock.calls).toEqual([args === undefined ? [command] : [command, args]]);
  });

  const failure = { code: 'io', message: 'I/O error: disk gone' };
  it.each<[string, () => Promise<unknown>, unknown]>([
    ['fileFingerprint', () => bridge.fileFingerprint('/a.md'), null],
    ['readRelativeAsset', () => bridge.readRelativeAsset('/s/i.html', 'a.css'), null],
    ['readRelativeScript', () => bridge.readRelativeScript('/s/i.html', 'a.js'), null],
    ['grantRelativeFile', () => bridge.grantRelativeFile('/s/i.html', 'b.html'), null],
    ['listSiblingImages', () => bridge.listSiblingImages('/p/a.png'), []],
    ['revokePath', () => bridge.revokePath('/a.md'), undefined],
    ['openDevtools', () => bridge.openDevtools(), undefined],
    ['readClipboardContent', () => bridge.readClipboardContent(), { kind: 'empty' }],
    ['printCurrentWebview', () => bridge.printCurrentWebview(), false],
    ['setWindowCollapsed', () => bridge.setWindowCollapsed(false), undefined],
    ['settingsGet', () => bridge.settingsGet('k'), null],
    ['settingsSet', () => bridge.settingsSet('k', 'v'), undefined],
  ])('%s swallows a failure', async (_name, run, expected) => {
    const shell = installFakeShell();
    shell.invoke.mockRejectedValue(failure);
    await expect(run()).resolves.toEqual(expected);
  });

  it.each<[string, () => Promise<unknown>]>([
    ['readDocument', () => bridge.readDocument('/a.md')],
    ['openFileDialog', () => bridge.openFileDialog()],
    ['watchFiles', () => bridge.watchFiles([])],
    ['writeDocument', () => bridge.writeDocument('/a.md', '')],
    ['writeDocumentBase64', () => bridge.writeDocumentBase64('/a.png', new Uint8Array())],
    ['openExternal', () => bridge.openExternal('https://x.org')],
    ['editImageExternal', () => bridge.editImageExternal('/a.png')],
    ['revealInFileExplorer', () => bridge.revealInFileExplorer('/a.md')],
    ['listSystemFonts', () => bridge.listSystemFonts()],
    ['saveSession', () => bridge.saveSession([])],
    ['loadSession', () => bridge.loadSession()],
    ['clearSession', () => bridge.clearSession()],
    ['saveSetupRecovery', () => bridge.saveSetupRecovery('{}')],
    ['loadSetupRecovery', () => bridge.loadSetupRecovery()],
    ['clearSetupRecovery', () => bridge.clearSetupRecovery()],
    ['saveFileDialog', () => bridge.saveFileDialog('a', 'md')],
    ['grantKnownFileToken', () => bridge.grantKnownFileToken('known:00')],
    ['openLinkedDocument', () => bridge.openLinkedDocument('b.md')],
    ['regrantSavedTarget', () => bridge.regrantSavedTarget('/a.md')],
  ])('%s lets the backend error reach the caller', async (_name, run) => {
    const shell = installFakeShell();
    shell.invoke.mockRejectedValue(failure);
    await expect(run()).rejects.toBe(failure);
  });

  it.each<[unknown, unknown]>([
    [null, { kind: 'empty' }],
    [{ kind: 'files', paths: ['/a.md', 3] }, { kind: 'files', paths: ['/a.md'] }],
    [{ kind: 'image', path: '/tmp/c.png' }, { kind: 'image', path: '/tmp/c.png' }],
    [{ kind: 'text', text: 'hello' }, { kind: 'text', text: 'hello' }],
    [{ kind: 'text' }, { kind: 'empty' }],
    [{ kind: 'empty' }, { kind: 'empty' }],
    [{ kind: 'sound' }, { kind: 'empty' }],
  ])('reads the clipboard record %j as %j', async (answer, content) => {
    installFakeShell({ read_clipboard_content: () => answer });
    await expect(bridge.readClipboardContent()).resolves.toEqual(content);
  });
});

describe('readDocument', () => {
  const token = `stream-${'ab'.repeat(16)}`;

  it('maps a text read, keeping the canonical path and snake_case members', async () => {
    installFakeShell({
      read_document: () => ({
        path: '/real/Notes.md',
        content: '# Hi',
        last_view: 'split',
        view_meta: '{"scroll":0.5}',
        lossy: true,
        encoding: 'windows-1252',
        mtime_ms: 1700000000000,
        size: 4,
        stream_token: null,
      }),
    });
    await expect(bridge.readDocument('/link/notes.md')).resolves.toEqual({
      path: '/real/Notes.md',
      displayName: 'Notes.md',
      format: 'md',
      content: '# Hi',
      lastView: 'source',
      viewMeta: { scroll: 0.5 },
      lossy: true,
      encoding: 'windows-1252',
      fingerprint: { mtimeMs: 1700000000000, size: 4 },
    });
  });

  it('hands the editors a CRLF file with "\\n" alone and a mark left out, and remembers both', async () => {
    installFakeShell({ read_document: () => ({ path: '/w.md', content: '\uFEFF# T\r\n\r\nbody\r\n', encoding: 'UTF-8' }) });
    const doc = await bridge.readDocument('/w.md');
    expect(doc).toMatchObject({ content: '# T\n\nbody\n', lineEnding: 'crlf', bom: true });
  });

  it('fills defaults and leaves out a view state it cannot read', async () => {
    installFakeShell({ read_document: () => ({ path: '/a.txt', content: 'x', last_view: 'grid', view_meta: '{oops' }) });
    const doc = await bridge.readDocument('/a.txt');
    expect(doc).toEqual({
      path: '/a.txt',
      displayName: 'a.txt',
      format: 'txt',
      content: 'x',
      lossy: false,
      encoding: 'UTF-8',
      fingerprint: { mtimeMs: 0, size: 0 },
    });
    expect('viewMeta' in doc).toBe(false);
    expect('lastView' in doc).toBe(false);
  });

  it('fetches a handed-off text in pieces, keeping a byte-order mark and characters split across pieces', async () => {
    const textToken = `text-${'cd'.repeat(16)}`;
    const bytes = new TextEncoder().encode('\uFEFFcafé ☕\nend');
    const pieces = [bytes.slice(0, 5), bytes.slice(5, 10), bytes.slice(10)];
    const fetchMock = vi.fn(async () =>
      new Response(new ReadableStream({ start(controller) { for (const piece of pieces) controller.enqueue(piece); controller.close(); } })),
    );
    vi.stubGlobal('fetch', fetchMock);
    try {
      const shell = installFakeShell({ read_document: () => ({ path: '/big.txt', content: '', size: 9, content_token: textToken }) });
      const doc = await bridge.readDocument('/big.txt');
      // The mark is kept as the record's own, for saving; the editors see the text after it.
      expect(doc.content).toBe('café ☕\nend');
      expect(doc.bom).toBe(true);
      expect(shell.invoke.mock.calls[0]).toEqual(['read_document', { path: '/big.txt', streamText: true }]);
      expect(String((fetchMock.mock.calls[0] as unknown[])[0])).toMatch(new RegExp(`^tessel-stream://localhost/${textToken}\\?t=`));

      fetchMock.mockResolvedValueOnce(new Response(null, { status: 403 }));
      await expect(bridge.readDocument('/big.txt')).rejects.toThrow(bridge.TEXT_STREAM_FAILED);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('decides the format on the requested path and gives binary documents a fresh stream URL', async () => {
    vi.spyOn(Date, 'now').mockReturnValueOnce(1000).mockReturnValueOnce(2000);
    installFakeShell({
      read_document: () => ({ path: '/p/photo.png', content: 'ignored', encoding: 'binary', stream_token: token }),
    });
    const first = await bridge.readDocument('/p/photo.PNG');
    const second = await bridge.readDocument('/p/photo.PNG');
    expect(first.format).toBe('image');
    expect(first.content).toBe('');
    expect(first.assetUrl).toBe(`tessel-stream://localhost/${token}?t=1000`);
    expect(second.assetUrl).toBe(`tessel-stream://localhost/${token}?t=2000`);
  });

  it.each(['report.pdf', 'memo.docx', 'pic.gif'])('fails a %s read that brings no stream token', async (name) => {
    installFakeShell({ read_document: () => ({ path: `/d/${name}`, content: '', stream_token: null }) });
    await expect(bridge.readDocument(`/d/${name}`)).rejects.toThrow('binary stream token missing');
  });

  it('gives text formats no asset URL even if a token came back', async () => {
    installFakeShell({ read_document: () => ({ path: '/a.md', content: '', stream_token: token }) });
    expect((await bridge.readDocument('/a.md')).assetUrl).toBeUndefined();
  });
});

describe('writeDocumentBase64', () => {
  it('encodes the whole payload, building the binary string in 32 KiB slices', async () => {
    const shell = installFakeShell({ write_document_base64: () => null });
    const bytes = new Uint8Array(70000).map((_, i) => (i * 31 + 7) & 0xff);
    const fromCharCode = vi.spyOn(String, 'fromCharCode');
    await bridge.writeDocumentBase64('/p/a.png', bytes.buffer);
    const sliceSizes = fromCharCode.mock.calls.map((args) => args.length);
    fromCharCode.mockRestore();
    expect(sliceSizes).toEqual([32768, 32768, 70000 - 65536]);
    const [command, args] = shell.invoke.mock.calls[0]!;
    expect(command).toBe('write_document_base64');
    const { path, contentBase64 } = args as { path: string; contentBase64: string };
    expect(path).toBe('/p/a.png');
    expect(Uint8Array.from(atob(contentBase64), (c) => c.charCodeAt(0))).toEqual(bytes);
  });
});

describe('window.open inside the desktop app', () => {
  const original = window.open;
  afterEach(() => {
    window.open = original;
  });

  it('keeps blank windows and sends every other address to the browser', async () => {
    const browserOpen = vi.fn(() => ({ closed: false }) as unknown as WindowProxy);
    window.open = browserOpen;
    const shell = installFakeShell({ open_external: () => null });
    bridge.installWindowOpenOverride();
    bridge.installWindowOpenOverride();

    expect(window.open('about:blank')).toEqual({ closed: false });
    expect(window.open()).toEqual({ closed: false });
    expect(window.open('docs/page', '_blank')).toBeNull();
    await vi.waitFor(() => expect(shell.invoke).toHaveBeenCalledWith('open_external', { url: 'https://docs/page' }));
    expect(browserOpen).toHaveBeenCalledTimes(2);
  });

  it('ignores a refused link', async () => {
    window.open = vi.fn();
    const shell = installFakeShell();
    shell.invoke.mockRejectedValue({ code: 'other', message: 'blocked: only http(s)/mailto links open externally' });
    bridge.installWindowOpenOverride();
    expect(window.open('javascript:alert(1)')).toBeNull();
    await vi.waitFor(() => expect(shell.invoke).toHaveBeenCalledOnce());
  });

  it('leaves window.open alone outside the desktop app', () => {
    const browserOpen = vi.fn();
    window.open = browserOpen;
    bridge.installWindowOpenOverride();
    expect(window.open).toBe(browserOpen);
  });
});

describe('shell calls', () => {
  it.each<[string, () => Promise<unknown>, string, object | undefined, unknown, unknown]>([
    ['isWindowMaximized', () => bridge.isWindowMaximized(), 'is_maximized', undefined, true, true],
    ['minimizeWindow', () => bridge.minimizeWindow(), 'minimize', undefined, null, undefined],
    ['toggleMaximizeWindow', () => bridge.toggleMaximizeWindow(), 'toggle_maximize', undefined, null, undefined],
    ['closeWindow', () => bridge.closeWindow(), 'close', undefined, null, undefined],
    ['relaunchApp', () => bridge.relaunchApp(), 'relaunch', undefined, null, undefined],
    ['exitApp', () => bridge.exitApp(3), 'exit', { code: 3 }, null, undefined],
    ['showMessageBox', () => bridge.showMessageBox('Tessel', 'Saved.'), 'message_box', { title: 'Tessel', message: 'Saved.' }, null, undefined],
    ['checkForUpdate none', () => bridge.checkForUpdate(), 'update_check', undefined, null, null],
    [
      'checkForUpdate found',
      () => bridge.checkForUpdate(),
      'update_check',
      undefined,
      { version: '1.2.0', tier: 'patch', notes: 'Fixes', date: '2026-12-01', url: 'x' },
      { version: '1.2.0', tier: 'patch', notes: 'Fixes', date: '2026-12-01' },
    ],
  ])('%s', async (_name, run, call, args, answer, result) => {
    const shell = installFakeShell();
    shell.call.mockResolvedValue(answer);
    await expect(run()).resolves.toEqual(result);
    expect(shell.call.mock.calls).toEqual([args === undefined ? [call] : [call, args]]);
  });

  it('reports install progress only while the install runs', async () => {
    const shell = installFakeShell();
    let finish!: () => void;
    shell.call.mockImplementation(
      (name: string) => new Promise<unknown>((resolve) => (finish = () => resolve(name === 'update_install' ? null : 0))),
    );
    const progress: [number, number | null][] = [];
    const done = bridge.installUpdate((downloaded, total) => progress.push([downloaded, total]));
    await vi.waitFor(() => expect(shell.call).toHaveBeenCalledWith('update_install'));
    shell.emit('update-progress', { downloaded: 10, total: null });
    shell.emit('update-progress', { downloaded: 50, total: 100 });
    shell.emit('update-progress', 'garbage');
    finish();
    await done;
    shell.emit('update-progress', { downloaded: 100, total: 100 });
    expect(progress).toEqual([
      [10, null],
      [50, 100],
    ]);
    expect(shell.listenerCount('update-progress')).toBe(0);
  });

  it('rejects a failed install with the shell text and stops listening', async () => {
    const shell = installFakeShell();
    shell.call.mockRejectedValue('signature check failed');
    await expect(bridge.installUpdate(() => {})).rejects.toBe('signature check failed');
    expect(shell.listenerCount('update-progress')).toBe(0);
  });

  it('lets an update check failure reach the caller', async () => {
    const shell = installFakeShell();
    shell.call.mockRejectedValue('feed unreachable');
    await expect(bridge.checkForUpdate()).rejects.toBe('feed unreachable');
  });

  it.each([
    ['isWindowMaximized', () => bridge.isWindowMaximized(), false],
    ['minimizeWindow', () => bridge.minimizeWindow(), undefined],
  ])('%s swallows a failure', async (_name, run, expected) => {
    const shell = installFakeShell();
    shell.call.mockRejectedValue('no window');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(run()).resolves.toEqual(expected);
  });

  it('writes the drop trace to the console', async () => {
    const shell = installFakeShell();
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {});
    const unlisten = await bridge.listenDropDebug();
    shell.emit('drop-debug', { stage: 'enter' });
    unlisten();
    expect(debug).toHaveBeenCalledWith('[tessel][dragdrop]', { stage: 'enter' });
  });
});
