// The views of smart blocks: a front matter card, a callout, numbered steps, two compared
// lists, questions that open their answers, and a table that sorts by its headers.
import type { RootContent } from 'mdast';
import { parseMarkdown } from '../parser';
import { barWidth, columnMax, nextSort, sortRows, type SortState } from '../smart/sort';
import { cellNumber } from '../smart/richTable';
import type { SmartData, SmartHit } from '../smart/types';
import { h } from './dom';

/** Renders nodes of the source (callout bodies, answers, front matter values). */
export interface NodeRenderer {
  nodes(nodes: readonly RootContent[]): Node[];
  inline(nodes: readonly RootContent[]): Node[];
}

function frontmatterView({ fields }: SmartData['frontmatter'], render: NodeRenderer): HTMLElement {
  const value = (text: string): (Node | string)[] => {
    const first = parseMarkdown(text).children[0];
    return first?.type === 'paragraph' ? render.inline(first.children as RootContent[]) : [text];
  };
  return h(
    'div',
    { class: 'tl-md-card tl-md-frontmatter', 'data-tl-smart': 'frontmatter' },
    h('dl', null, ...fields.flatMap((field) => [h('dt', null, field.key), h('dd', null, ...value(field.value))])),
  );
}

function calloutView({ type, title, body }: SmartData['callout'], render: NodeRenderer): HTMLElement {
  return h(
    'div',
    { class: 'tl-md-callout', 'data-tl-smart': 'callout', 'data-tl-callout': type.toLowerCase() },
    h('div', { class: 'tl-md-callout-title' }, title ?? type),
    ...render.nodes(body),
  );
}

function stepperView({ title, steps }: SmartData['stepper']): HTMLElement {
  return h(
    'div',
    { class: 'tl-md-stepper', 'data-tl-smart': 'stepper' },
    title !== null && h('div', { class: 'tl-md-stepper-title' }, title),
    h(
      'ol',
      null,
      ...steps.map((step, i) => h('li', null, h('span', { class: 'tl-md-badge', 'aria-hidden': 'true' }, String(i + 1)), h('span', null, step))),
    ),
  );
}

function comparisonView({ left, right, tone }: SmartData['comparison']): HTMLElement {
  const card = (side: { title: string; items: string[] }, which: string) =>
    h('div', { class: 'tl-md-card', 'data-tl-side': which }, h('div', { class: 'tl-md-card-title' }, side.title), h('ul', null, ...side.items.map((item) => h('li', null, item))));
  return h('div', { class: 'tl-md-comparison', 'data-tl-smart': 'comparison', 'data-tl-tone': tone }, card(left, 'left'), card(right, 'right'));
}

function faqView({ items }: SmartData['faq'], render: NodeRenderer): HTMLElement {
  return h(
    'div',
    { class: 'tl-md-faq', 'data-tl-smart': 'faq' },
    ...items.map((item) => {
      const sign = h('span', { 'aria-hidden': 'true' }, '+');
      const button = h('button', { type: 'button', title: 'Expand answer', 'aria-expanded': 'false' }, h('span', null, item.question), sign);
      const answer = h('div', { class: 'tl-md-faq-answer' });
      let open = false;
      button.addEventListener('click', () => {
        open = !open;
        sign.textContent = open ? '−' : '+';
        button.title = open ? 'Collapse answer' : 'Expand answer';
        button.setAttribute('aria-expanded', String(open));
        // The answer is rendered only while it is open.
        answer.replaceChildren(...(open ? render.nodes(item.answer) : []));
      });
      return h('div', { class: 'tl-md-faq-item' }, button, answer);
    }),
  );
}

function richTableView({ headers, rows, numericColumns, align }: SmartData['richTable']): HTMLElement {
  const maxima = headers.map((_, column) => (numericColumns[column] ? columnMax(rows, column) : 0));
  let sort: SortState | null = null;
  const head = h('tr');
  const body = h('tbody');
  const cellStyle = (column: number) => `text-align: ${align[column] ?? 'left'}`;
  const draw = () => {
    head.replaceChildren(
      ...headers.map((header, column) => {
        const sorted = sort?.column === column ? sort.direction : null;
        const cell = h(
          'th',
          { style: cellStyle(column), title: `Sort by ${header}`, 'aria-sort': sorted ?? 'none', tabindex: 0 },
          header + (sorted === 'ascending' ? ' ▲' : sorted === 'descending' ? ' ▼' : ''),
        );
        const choose = () => {
          sort = nextSort(sort, column);
          draw();
        };
        cell.addEventListener('click', choose);
        cell.addEventListener('keydown', (event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            choose();
          }
        });
        return cell;
      }),
    );
    const shown = sort ? sortRows(rows, sort, numericColumns[sort.column] ?? false) : rows;
    body.replaceChildren(
      ...shown.map((row) =>
        h(
          'tr',
          null,
          ...headers.map((_, column) => {
            const text = row[column] ?? '';
            const max = maxima[column];
            const bar = max > 0 ? h('span', { class: 'tl-md-bar', style: `width: ${barWidth(cellNumber(text) ?? 0, max)}px` }) : null;
            return h('td', { style: cellStyle(column) }, text, bar);
          }),
        ),
      ),
    );
  };
  draw();
  return h('div', { class: 'tl-md-table-scroll tl-md-rich-table', 'data-tl-smart': 'richTable' }, h('table', null, h('thead', null, head), body));
}

export function smartView(hit: SmartHit, render: NodeRenderer): HTMLElement {
  switch (hit.kind) {
    case 'frontmatter':
      return frontmatterView(hit.data, render);
    case 'callout':
      return calloutView(hit.data, render);
    case 'stepper':
      return stepperView(hit.data);
    case 'comparison':
      return comparisonView(hit.data);
    case 'faq':
      return faqView(hit.data, render);
    case 'richTable':
      return richTableView(hit.data);
  }
}
