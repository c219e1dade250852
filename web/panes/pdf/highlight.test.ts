import { beforeEach, describe, expect, it } from 'vitest';
import { ACTIVE_MATCH_COLOUR, activateMark, highlightLayer, MATCH_COLOUR } from './highlight';

function layerOf(...texts: string[]) {
  const layer = document.createElement('div');
  layer.className = 'textLayer';
  for (const text of texts) {
    const span = document.createElement('span');
    span.textContent = text;
    layer.append(span);
  }
  return layer;
}

const plain = { matchCase: false, wholeWord: false };
const marks = (layer: HTMLElement) => [...layer.querySelectorAll('mark')].map((m) => m.textContent);

describe('search marks in a text layer', () => {
  let layer: HTMLElement;
  beforeEach(() => {
    layer = layerOf('The cat sat', 'on the Cat mat', 'nothing here');
  });

  it('wraps every match inside its span and keeps the text', () => {
    highlightLayer(layer, 'cat', plain);
    expect(marks(layer)).toEqual(['cat', 'Cat']);
    expect([...layer.children].map((span) => span.textContent)).toEqual(['The cat sat', 'on the Cat mat', 'nothing here']);
    const probe = document.createElement('i');
    probe.style.background = MATCH_COLOUR;
    expect(layer.querySelector('mark')!.style.background).toBe(probe.style.background);
  });

  it('a new query rebuilds the spans from their own text; an empty one removes every mark', () => {
    highlightLayer(layer, 'cat', plain);
    highlightLayer(layer, 'Cat', { matchCase: true, wholeWord: false });
    expect(marks(layer)).toEqual(['Cat']);
    highlightLayer(layer, 'at', plain);
    expect(marks(layer)).toEqual(['at', 'at', 'at', 'at']);
    highlightLayer(layer, '', plain);
    expect(layer.querySelectorAll('mark')).toHaveLength(0);
    expect(layer.innerHTML).toBe('<span>The cat sat</span><span>on the Cat mat</span><span>nothing here</span>');
  });

  it('a match across two spans has no mark', () => {
    highlightLayer(layer, 'sat on', plain);
    expect(marks(layer)).toEqual([]);
  });

  it('the active mark takes the active colour and gives it back when another becomes active', () => {
    highlightLayer(layer, 'cat', plain);
    const first = activateMark(layer, 0, null)!;
    const second = activateMark(layer, 1, first)!;
    expect(second.textContent).toBe('Cat');
    expect(second.style.background).not.toBe(first.style.background);
    expect(first.style.background).toBe(layer.querySelectorAll('mark')[0].style.background);
    expect(activateMark(layer, 2, second)).toBeNull();
    expect(activateMark(undefined, 0, null)).toBeNull();
    expect(ACTIVE_MATCH_COLOUR).not.toBe(MATCH_COLOUR);
  });
});
