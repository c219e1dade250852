// Texts the pane has reported and the workspace has not handed back yet. The workspace answers
// an edit a little later with the same text; by then the user may have typed on, and that late
// echo must not undo what was typed since.

/** How many reported texts are remembered. */
const LIMIT = 64;

export class Echoes {
  private texts: string[] = [];

  remember(text: string): void {
    this.texts.push(text);
    if (this.texts.length > LIMIT) this.texts.shift();
  }

  /** Whether `text` is the echo of a reported text; that one and every older one are forgotten. */
  take(text: string): boolean {
    const at = this.texts.lastIndexOf(text);
    if (at < 0) return false;
    this.texts.splice(0, at + 1);
    return true;
  }

  clear(): void {
    this.texts = [];
  }
}
