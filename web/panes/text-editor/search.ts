// Find and replace over the editor's text, driven by the shell's find bar.
import { EditorSelection, StateEffect, StateField, type Text } from '@codemirror/state';
import { Decoration, EditorView, type DecorationSet } from '@codemirror/view';
import { findMatches, SOURCE_KIND, type FindOptions, type FindState, type SearchProvider, type TextMatch } from '../../shell/services';

const EMPTY: FindState = { count: 0, activeIndex: -1 };

const matchMark = Decoration.mark({ class: 'cm-tl-searchMatch' });
const activeMark = Decoration.mark({ class: 'cm-tl-searchMatchActive' });

const setMatches = StateEffect.define<readonly TextMatch[]>();
const setActive = StateEffect.define<TextMatch | null>();

function markAll(matches: readonly TextMatch[], docLength: number): DecorationSet {
  const ranges = [];
  for (const match of matches) {
    const to = Math.min(match.end, docLength);
    if (match.start < to) ranges.push(matchMark.range(match.start, to));
  }
  return Decoration.set(ranges, true);
}

// Two sets, so moving the active match never rebuilds the marks of every match.
const allMatches = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(marks, tr) {
    let next = marks.map(tr.changes);
    for (const effect of tr.effects) if (effect.is(setMatches)) next = markAll(effect.value, tr.state.doc.length);
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// The active match carries a second mark over its plain one.
const activeMatch = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(marks, tr) {
    let next = marks.map(tr.changes);
    for (const effect of tr.effects) {
      if (effect.is(setActive)) {
        const match = effect.value;
        const to = match ? Math.min(match.end, tr.state.doc.length) : 0;
        next = match && match.start < to ? Decoration.set([activeMark.range(match.start, to)]) : Decoration.none;
      }
      if (effect.is(setMatches) && effect.value.length === 0) next = Decoration.none;
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/** The decorations of find matches; part of every editor. */
export const searchHighlight = [allMatches, activeMatch];

export interface SearchState {
  query: string;
  options: FindOptions;
  matches: TextMatch[];
  activeIndex: number;
}

/**
 * The search of one editor. It lives as long as the component, outlives any
 * single editor view, and reaches the current one through `getView`.
 */
export class SourceSearch {
  state: SearchState = { query: '', options: { matchCase: false, wholeWord: false }, matches: [], activeIndex: -1 };
  /** The document the matches were computed on. */
  private searched: Text | null = null;

  constructor(
    private readonly getView: () => EditorView | null,
    private readonly isReadOnly: () => boolean,
  ) {}

  private result(): FindState {
    return { count: this.state.matches.length, activeIndex: this.state.activeIndex };
  }

  find(query: string, options: FindOptions): FindState {
    this.state.query = query;
    this.state.options = { ...options };
    const view = this.getView();
    if (!view || query === '') {
      this.clearMarks(view);
      return EMPTY;
    }
    const doc = view.state.doc;
    this.state.matches = findMatches(doc.toString(), query, options);
    this.searched = doc;
    this.state.activeIndex = this.state.matches.length > 0 ? 0 : -1;
    const active = this.state.matches[this.state.activeIndex] ?? null;
    const effects: StateEffect<unknown>[] = [setMatches.of(this.state.matches), setActive.of(active)];
    if (active) {
      view.dispatch({
        effects: [...effects, EditorView.scrollIntoView(active.start, { y: 'center' })],
        selection: EditorSelection.single(active.start, active.end),
      });
    } else {
      const head = view.state.selection.main.head;
      view.dispatch({ effects, selection: view.state.selection.main.empty ? undefined : EditorSelection.cursor(head) });
    }
    return this.result();
  }

  next(): FindState {
    return this.step(1);
  }

  prev(): FindState {
    return this.step(-1);
  }

  private step(delta: number): FindState {
    const view = this.getView();
    if (!view) return EMPTY;
    this.refresh(view);
    const count = this.state.matches.length;
    if (count === 0) return EMPTY;
    const index = (((this.state.activeIndex + delta) % count) + count) % count;
    this.show(view, index);
    return this.result();
  }

  /** Matches follow the user's edits made since the search, so a step never lands on stale text. */
  private refresh(view: EditorView): void {
    if (!this.state.query || this.searched === view.state.doc) return;
    this.state.matches = findMatches(view.state.doc.toString(), this.state.query, this.state.options);
    this.searched = view.state.doc;
    this.state.activeIndex = Math.min(this.state.activeIndex, this.state.matches.length - 1);
    view.dispatch({ effects: setMatches.of(this.state.matches) });
  }

  private show(view: EditorView, index: number): void {
    this.state.activeIndex = index;
    const active = this.state.matches[index];
    view.dispatch({
      effects: [setActive.of(active), EditorView.scrollIntoView(active.start, { y: 'center' })],
      selection: EditorSelection.single(active.start, active.end),
    });
  }

  replace(text: string): FindState {
    const view = this.getView();
    if (!view || this.isReadOnly()) return this.result();
    this.refresh(view);
    const active = this.state.matches[this.state.activeIndex];
    if (!active) return this.result();
    view.dispatch({
      changes: { from: active.start, to: active.end, insert: text },
      userEvent: 'input.replace',
    });
    return this.find(this.state.query, this.state.options);
  }

  replaceAll(text: string): FindState {
    const view = this.getView();
    if (!view || this.isReadOnly() || !this.state.query) return this.result();
    const matches = findMatches(view.state.doc.toString(), this.state.query, this.state.options);
    if (matches.length === 0) return this.find(this.state.query, this.state.options);
    view.dispatch({
      changes: matches.map((match) => ({ from: match.start, to: match.end, insert: text })),
      userEvent: 'input.replace',
    });
    return this.find(this.state.query, this.state.options);
  }

  close(): void {
    this.state.query = '';
    this.clearMarks(this.getView());
  }

  /** Runs the active query again, after the whole text was replaced. */
  rerun(): void {
    if (this.state.query) this.find(this.state.query, this.state.options);
  }

  private clearMarks(view: EditorView | null): void {
    this.state.matches = [];
    this.state.activeIndex = -1;
    this.searched = null;
    if (view) view.dispatch({ effects: [setMatches.of([]), setActive.of(null)] });
  }

  /** The provider handed to the find bar; a new one when `canReplace` changes. */
  provider(canReplace: boolean): SearchProvider {
    return {
      kind: SOURCE_KIND,
      canReplace,
      supportsMatchCase: true,
      supportsWholeWord: true,
      find: (query, options) => this.find(query, options),
      next: () => this.next(),
      prev: () => this.prev(),
      replace: (text) => this.replace(text),
      replaceAll: (text) => this.replaceAll(text),
      close: () => this.close(),
    };
  }
}
