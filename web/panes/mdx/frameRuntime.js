// The runtime inside the MDX preview's frame. The frame has an opaque origin, so nothing that runs
// here can reach the app. The pane posts the compiled modules; this script loads them with a
// contained module loader (ids under the preview's own host only), renders the document with a
// tiny JSX runtime of plain virtual nodes straight to the DOM, and reports runtime errors and the
// document's height. Requests count only from the parent window with the pane's session id.
(function () {
  'use strict';
  var SESSION = __TL_SESSION__;
  var TYPES = __TL_TYPES__;
  var ORIGIN = __TL_ORIGIN__;
  var host = window.parent;
  var root = document.getElementById('root');
  var SVG_NS = 'http://www.w3.org/2000/svg';

  function post(type, payload) {
    var message = { type: type, sessionId: SESSION };
    if (payload) for (var key in payload) message[key] = payload[key];
    try {
      host.postMessage(message, '*');
    } catch (error) {
      // A message that cannot be cloned is not sent.
    }
  }

  // A plain Error is named as the preview's own; a more particular one keeps its name.
  function describe(error, name) {
    var isObject = error !== null && typeof error === 'object';
    return {
      name: name || (isObject && typeof error.name === 'string' && error.name !== '' && error.name !== 'Error' ? error.name : 'MdxRuntimeError'),
      message: isObject && typeof error.message === 'string' ? error.message : String(error),
      stack: isObject && typeof error.stack === 'string' ? error.stack : '',
    };
  }

  function reportError(error, name) {
    post(TYPES.runtimeError, describe(error, name));
  }

  // ---------------------------------------------------------------------------
  // JSX: plain virtual nodes

  var Fragment = { fragment: 'tessel-mdx' };

  function jsx(type, props, key) {
    var own = {};
    if (props) for (var name in props) own[name] = props[name];
    if (key !== undefined) own.key = key;
    return { type: type, props: own };
  }

  function createElement(type, props) {
    var own = {};
    if (props) for (var name in props) own[name] = props[name];
    var count = arguments.length - 2;
    if (count === 1) own.children = arguments[2];
    else if (count > 1) own.children = Array.prototype.slice.call(arguments, 2);
    return { type: type, props: own };
  }

  function hyphenate(name) {
    if (name.indexOf('--') === 0) return name;
    return name.replace(/[A-Z]/g, function (letter) {
      return '-' + letter.toLowerCase();
    });
  }

  // Properties whose numbers carry no unit; any other number is in pixels, as components expect.
  var UNITLESS = /^(opacity|zIndex|zoom|order|flex|flexGrow|flexShrink|fontWeight|lineHeight|columnCount|fillOpacity|strokeOpacity|strokeWidth|gridRow|gridColumn|tabSize|orphans|widows|aspectRatio)$|^--/;

  function styleText(style) {
    var parts = [];
    for (var name in style) {
      var value = style[name];
      if (value === null || value === undefined || value === false) continue;
      if (typeof value === 'number' && value !== 0 && !UNITLESS.test(name)) value = value + 'px';
      parts.push(hyphenate(name) + ':' + value);
    }
    return parts.join(';');
  }

  function listener(handler) {
    return function (event) {
      try {
        return handler.call(this, event);
      } catch (error) {
        reportError(error, 'EventHandlerError');
      }
    };
  }

  function setProps(element, props) {
    for (var name in props) {
      var value = props[name];
      if (name === 'children' || name === 'key' || name === 'ref' || name === 'dangerouslySetInnerHTML') continue;
      if (value === null || value === undefined || value === false) continue;
      if (name.length > 2 && name.indexOf('on') === 0 && typeof value === 'function') {
        element.addEventListener(name.slice(2).toLowerCase(), listener(value));
      } else if (name === 'style' && typeof value === 'object') {
        element.setAttribute('style', styleText(value));
      } else {
        var attribute = name === 'className' ? 'class' : name === 'htmlFor' ? 'for' : name;
        element.setAttribute(attribute, value === true ? '' : String(value));
      }
    }
  }

  function render(node, parent, svg) {
    if (node === null || node === undefined || node === false || node === true) return;
    if (typeof node === 'string' || typeof node === 'number' || typeof node === 'bigint') {
      parent.appendChild(document.createTextNode(String(node)));
      return;
    }
    if (Array.isArray(node)) {
      for (var i = 0; i < node.length; i += 1) render(node[i], parent, svg);
      return;
    }
    var type = node.type;
    var props = node.props || {};
    if (type === Fragment) {
      render(props.children, parent, svg);
      return;
    }
    if (typeof type === 'function') {
      render(type(props), parent, svg);
      return;
    }
    if (typeof type !== 'string') throw new Error('Unknown component type in MDX preview.');
    var inSvg = svg || type === 'svg';
    var element = inSvg ? document.createElementNS(SVG_NS, type) : document.createElement(type);
    setProps(element, props);
    var inner = props.dangerouslySetInnerHTML;
    if (inner && typeof inner === 'object' && inner.__html !== undefined) element.innerHTML = String(inner.__html);
    else render(props.children, element, inSvg && type !== 'foreignObject');
    parent.appendChild(element);
    if (typeof props.ref === 'function') props.ref(element);
  }

  // ---------------------------------------------------------------------------
  // Built-in components

  var CALLOUT_COLOURS = { TIP: '#0c6aa5', IMPORTANT: '#0c6aa5', WARNING: '#d97706', CAUTION: '#dc2626' };

  function textOf(value) {
    if (value === null || value === undefined || typeof value === 'boolean') return '';
    if (typeof value === 'string' || typeof value === 'number') return String(value);
    if (Array.isArray(value)) return value.map(textOf).join('');
    if (value.props) return textOf(value.props.children);
    return '';
  }

  function container(tag, className) {
    return function (props) {
      return jsx(tag, { className: className, children: props.children });
    };
  }

  function labelled(label, code, className) {
    return jsx('figure', {
      className: 'tl-mdx-code ' + className,
      children: [jsx('figcaption', { children: label }), jsx('pre', { children: jsx('code', { children: code }) })],
    });
  }

  var BUILTINS = {
    Callout: function (props) {
      var type = String(props.type || 'NOTE').toUpperCase();
      var colour = CALLOUT_COLOURS[type] || '#64748b';
      return jsx('aside', {
        className: 'tl-mdx-callout',
        'data-type': type,
        style: { borderLeft: '4px solid ' + colour },
        children: [
          jsx('div', { className: 'tl-mdx-callout-label', style: { color: colour }, children: props.title || type }),
          jsx('div', { className: 'tl-mdx-callout-body', children: props.children }),
        ],
      });
    },
    Stepper: container('ol', 'tl-mdx-stepper'),
    Comparison: container('div', 'tl-mdx-comparison'),
    Faq: container('div', 'tl-mdx-faq'),
    RichTable: container('div', 'tl-mdx-rich-table'),
    Frontmatter: function (props) {
      var data = props.data;
      if (!data || typeof data !== 'object' || Array.isArray(data)) return jsx('div', { className: 'tl-mdx-frontmatter', children: props.children });
      var rows = [];
      Object.keys(data).forEach(function (key) {
        var value = data[key];
        rows.push(jsx('dt', { children: key }), jsx('dd', { children: typeof value === 'string' ? value : JSON.stringify(value) }));
      });
      return jsx('dl', { className: 'tl-mdx-frontmatter', children: rows });
    },
    CodeBlock: function (props) {
      var lang = props.lang || props.language || 'text';
      return labelled(lang, props.code !== undefined ? String(props.code) : textOf(props.children), 'tl-mdx-codeblock');
    },
    MermaidBlock: function (props) {
      return labelled('mermaid', props.code !== undefined ? String(props.code) : textOf(props.children), 'tl-mdx-mermaid');
    },
    Math: function (props) {
      var tex = props.value !== undefined ? String(props.value) : textOf(props.children);
      return props.display ? jsx('pre', { className: 'tl-mdx-math', children: tex }) : jsx('code', { className: 'tl-mdx-math', children: tex });
    },
  };

  // ---------------------------------------------------------------------------
  // Modules: only the compiled records of the current result, each loaded once

  var records = {};
  var cache = {};

  function resolve(spec, parentId) {
    if (typeof spec !== 'string') throw new Error('Missing contained MDX module: ' + String(spec));
    if (spec.indexOf(ORIGIN + '/') === 0) return spec;
    var id;
    try {
      id = new URL(spec, parentId).href;
    } catch (error) {
      throw new Error('Missing contained MDX module: ' + spec);
    }
    if (id.indexOf(ORIGIN + '/') !== 0) throw new Error('Blocked external module import: ' + spec);
    return id;
  }

  function requireFrom(parentId) {
    return function (spec) {
      return load(resolve(spec, parentId));
    };
  }

  function load(id) {
    if (Object.prototype.hasOwnProperty.call(cache, id)) return cache[id].exports;
    if (!Object.prototype.hasOwnProperty.call(records, id)) throw new Error('Missing contained MDX module: ' + id);
    var record = records[id];
    // In the cache before it runs, so that a cycle finds the exports made so far.
    var module = { exports: {} };
    cache[id] = module;
    try {
      if (record.kind === 'cjs') {
        var script = new Function('exports', 'module', 'require', 'createElement', 'Fragment', 'jsx', 'jsxs', 'jsxDEV', record.code);
        script(module.exports, module, requireFrom(id), createElement, Fragment, jsx, jsx, jsx);
      } else {
        var body = new Function(record.code);
        var made = body({ Fragment: Fragment, jsx: jsx, jsxs: jsx, jsxDEV: jsx }, requireFrom(id));
        // An ES module to the scripts that import it, so that their default import is the component.
        if (made && typeof made === 'object' && !made.__esModule) Object.defineProperty(made, '__esModule', { value: true });
        module.exports = made;
      }
    } catch (error) {
      delete cache[id];
      throw error;
    }
    return module.exports;
  }

  // ---------------------------------------------------------------------------
  // Rendering a compiled result

  var lastHeight = -1;

  function reportHeight() {
    var height = Math.max(root ? root.scrollHeight : 0, document.body ? document.body.scrollHeight : 0);
    if (height === lastHeight) return;
    lastHeight = height;
    post(TYPES.height, { height: height });
  }

  function showFailure(error) {
    var info = describe(error);
    var box = document.createElement('pre');
    box.setAttribute('data-tl-runtime-error', '1');
    box.className = 'tl-mdx-runtime-error';
    box.textContent = info.name + ': ' + info.message;
    root.replaceChildren(box);
    post(TYPES.runtimeError, info);
  }

  function show(data) {
    records = data.modules && typeof data.modules === 'object' ? data.modules : {};
    cache = {};
    try {
      var exported = load(String(data.entryId));
      var Content = exported && (exported['default'] || exported.MDXContent);
      if (typeof Content !== 'function') throw new Error('Compiled MDX did not export a default component.');
      var built = document.createDocumentFragment();
      render(jsx(Content, { components: BUILTINS }), built, false);
      root.replaceChildren(built);
    } catch (error) {
      showFailure(error);
    }
    reportHeight();
  }

  window.addEventListener('message', function (event) {
    if (event.source !== host || event.source === window) return;
    var data = event.data;
    if (!data || typeof data !== 'object' || data.sessionId !== SESSION || data.type !== TYPES.compiled) return;
    show(data);
  });

  if (typeof ResizeObserver === 'function') {
    var observer = new ResizeObserver(reportHeight);
    observer.observe(document.documentElement);
    if (root) observer.observe(root);
  } else {
    window.addEventListener('load', reportHeight);
    setInterval(reportHeight, 1000);
  }
})();
