// The reading style sheet of the MDX preview: a serif column in the theme's colours (custom
// properties, which the pane sets for the theme in force), with headings, code, tables, quotes and
// the built-in components. The frame's page carries it; a printed copy carries it under its own
// wrapper, in the light colours.

/** The sheet for a page whose outermost element is `page` (the frame's root, or a printed copy's wrapper). */
export function readingStyle(page: string): string {
  return `
${page}{--tl-bg:#f7f3ec;--tl-fg:#1f1d1a;--tl-muted:#6b665c;--tl-line:#d9d2c5;--tl-panel:#efe9df;--tl-accent:#c46a3d;margin:0;background:var(--tl-bg);color:var(--tl-fg)}
${page},${page} body{font:16px/1.7 Georgia,"DejaVu Serif","Liberation Serif","Times New Roman",serif;-webkit-font-smoothing:antialiased}
body{margin:0}
#root{box-sizing:border-box;max-width:96rem;margin:0 auto;padding:2.5rem 3rem;overflow-wrap:break-word}
#root>:first-child,${page}>:first-child{margin-top:0}
h1,h2,h3,h4,h5,h6{font-weight:600;line-height:1.3;margin:1.6em 0 .5em}
h1{font-size:2em;line-height:1.2}
h2{font-size:1.5em;padding-bottom:.2em;border-bottom:1px solid var(--tl-line)}
h3{font-size:1.25em}
h4{font-size:1.1em}
h5,h6{font-size:1em}
h6{color:var(--tl-muted)}
p,ul,ol,dl,table,pre,blockquote,figure{margin:0 0 1em}
ul,ol{padding-left:1.6em}
li+li{margin-top:.25em}
li>p{margin:0}
a{color:var(--tl-accent);text-decoration:underline;text-underline-offset:2px}
hr{border:0;border-top:1px solid var(--tl-line);margin:2em 0}
img,svg,video{max-width:100%}
code,kbd,samp,pre{font-family:"JetBrains Mono","DejaVu Sans Mono","Liberation Mono",monospace;font-size:.88em}
:not(pre)>code{background:var(--tl-panel);border:1px solid var(--tl-line);border-radius:4px;padding:.1em .35em}
pre{background:var(--tl-panel);border:1px solid var(--tl-line);border-radius:6px;padding:.9em 1.1em;overflow:auto;line-height:1.5}
pre code{font-size:inherit}
blockquote{margin-left:0;padding:.2em 1em;border-left:3px solid var(--tl-line);color:var(--tl-muted)}
table{border-collapse:collapse;display:block;max-width:100%;overflow:auto}
th,td{border:1px solid var(--tl-line);padding:.4em .75em;text-align:left;vertical-align:top}
th{background:var(--tl-panel);font-weight:600}
input[type=checkbox]{margin:0 .4em 0 0}
.contains-task-list{list-style:none;padding-left:.4em}
button{font:inherit;font-size:.9em;color:var(--tl-fg);background:var(--tl-panel);border:1px solid var(--tl-line);border-radius:6px;padding:.3em .8em;cursor:pointer}
button:hover{border-color:var(--tl-accent)}
.tl-mdx-callout{margin:0 0 1em;padding:.7em 1em;background:var(--tl-panel);border-radius:0 6px 6px 0}
.tl-mdx-callout-label{font:600 .75em/1.4 system-ui,sans-serif;letter-spacing:.06em;text-transform:uppercase;margin-bottom:.3em}
.tl-mdx-callout-body>:last-child{margin-bottom:0}
.tl-mdx-stepper{padding-left:1.6em}
.tl-mdx-comparison{display:grid;grid-template-columns:repeat(auto-fit,minmax(14rem,1fr));gap:1em;margin:0 0 1em}
.tl-mdx-faq{margin:0 0 1em}
.tl-mdx-rich-table{overflow:auto;margin:0 0 1em}
.tl-mdx-frontmatter{display:grid;grid-template-columns:max-content 1fr;gap:.2em 1em;padding:.7em 1em;border:1px solid var(--tl-line);border-radius:6px}
.tl-mdx-frontmatter dt{font-weight:600}
.tl-mdx-frontmatter dd{margin:0}
.tl-mdx-code figcaption{font:600 .72em/1.4 system-ui,sans-serif;letter-spacing:.06em;text-transform:uppercase;color:var(--tl-muted);margin-bottom:.3em}
.tl-mdx-math{font-family:"DejaVu Serif",serif;font-style:italic}
.tl-mdx-runtime-error{color:#dc2626;border-color:#dc2626;white-space:pre-wrap}
`;
}
