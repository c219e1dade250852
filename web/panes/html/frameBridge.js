// The bridge inside an interactive HTML page. The page runs in a frame with an
// opaque origin, so the pane cannot see into it: this script, appended to the
// page, reports links, scrolling, zoom, right-clicks and find results to the
// pane, and carries out the pane's requests (live styles, find, select all,
// scrolling, printing). Every message carries the pane's session id; a request
// counts only when it comes from the parent window with that id.
(function () {
  'use strict';
  var SESSION = __TL_SESSION__;
  var PREFIX = __TL_PREFIX__;
  var host = window.parent;
  var root = document.documentElement;
  var inspecting = false;
  var lastInspected = null;
  var zoom = 1;

  function post(type, payload) {
    var message = { type: PREFIX + type, sessionId: SESSION };
    if (payload) for (var key in payload) message[key] = payload[key];
    try {
      host.postMessage(message, '*');
    } catch (error) {
      // A message that cannot be cloned is not sent.
    }
  }

  function guard(fn) {
    try {
      return fn();
    } catch (error) {
      return undefined;
    }
  }

  var reducedMotion = function () {
    return guard(function () {
      return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    }) === true;
  };

  // Scripts that open windows open links instead.
  var nativeOpen = window.open;
  window.open = function (url) {
    var text = typeof url === 'string' ? url : url instanceof URL ? String(url) : '';
    if (text !== '') {
      post('link', { href: text });
      return null;
    }
    return nativeOpen.apply(window, arguments);
  };

  guard(function () {
    if (document.getElementById('__tl_find_style__')) return;
    var style = document.createElement('style');
    style.id = '__tl_find_style__';
    style.textContent =
      '.__tl_find{background-color:rgba(12,106,165,.40);border-radius:2px}' +
      '.__tl_find_active{background-color:#0c6aa5;color:#fff;border-radius:2px}';
    (document.head || root).appendChild(style);
  });

  // ---------------------------------------------------------------------------
  // What is under the pointer

  function collapse(text) {
    return String(text || '').replace(/\s+/g, ' ').trim().slice(0, 180);
  }

  function firstTextIn(element) {
    if (!element) return null;
    var walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      var parent = node.parentElement;
      if (parent && /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/.test(parent.tagName)) continue;
      if (/\S/.test(node.data)) return node;
    }
    return null;
  }

  function caretNode(x, y) {
    return guard(function () {
      if (document.caretRangeFromPoint) {
        var range = document.caretRangeFromPoint(x, y);
        return range ? range.startContainer : null;
      }
      if (document.caretPositionFromPoint) {
        var position = document.caretPositionFromPoint(x, y);
        return position ? position.offsetNode : null;
      }
      return null;
    });
  }

  function describeAt(x, y, event) {
    var selected = guard(function () {
      return collapse(window.getSelection().toString());
    }) || '';
    var element = guard(function () {
      return document.elementFromPoint(x, y);
    }) || (event && event.target && event.target.nodeType === 1 ? event.target : null);
    var node = caretNode(x, y);
    if (!(node && node.nodeType === 3 && element && element.contains(node) && /\S/.test(node.data))) {
      node = firstTextIn(element) || firstTextIn(document.body);
    }
    if (!node) return null;
    var parent = node.parentElement || element;
    var target = { text: collapse(node.data), classNames: [] };
    if (selected) target.selectedText = selected;
    if (parent) {
      target.tagName = parent.tagName.toLowerCase();
      if (parent.id) target.id = parent.id;
      target.classNames = Array.prototype.slice.call(parent.classList || [], 0, 8);
    }
    var near = element || parent;
    var link = near && near.closest ? near.closest('a[href]') : null;
    if (link) target.href = link.getAttribute('href');
    var image = near && near.closest ? near.closest('img[src]') : null;
    if (image) target.src = image.getAttribute('data-tl-src') || image.getAttribute('data-tl-missing-src') || image.getAttribute('src');
    return target;
  }

  document.addEventListener(
    'contextmenu',
    function (event) {
      lastInspected = event.target && event.target.nodeType === 1 ? event.target : lastInspected;
      var target = describeAt(event.clientX, event.clientY, event);
      if (!target) return;
      post('context-target', { target: target });
      // The pane's own menu stands in for the page's.
      event.preventDefault();
      post('inspect-menu', { target: target, x: event.clientX, y: event.clientY });
    },
    true,
  );

  // ---------------------------------------------------------------------------
  // Links

  function linkOf(event) {
    var node = event.target;
    if (node && node.nodeType !== 1) node = node.parentElement;
    return node && node.closest ? node.closest('a[href]') : null;
  }

  function scrollToFragment(raw) {
    var name = raw;
    try {
      name = decodeURIComponent(raw);
    } catch (error) {
      // The fragment as written.
    }
    if (name === '') {
      window.scrollTo(0, 0);
      return;
    }
    var target = document.getElementById(name) || (document.getElementsByName(name) || [])[0];
    if (target) guard(function () {
      target.scrollIntoView();
    });
  }

  // A new-tab request: answers whether it was taken.
  function newTab(event, link) {
    var href = link.getAttribute('href') || '';
    if (href === '' || href.charAt(0) === '#') return false;
    event.preventDefault();
    post('link', { href: href, newTab: true });
    return true;
  }

  document.addEventListener(
    'auxclick',
    function (event) {
      if (event.button !== 1) return;
      var link = linkOf(event);
      if (link) newTab(event, link);
    },
    true,
  );

  document.addEventListener(
    'click',
    function (event) {
      if (event.button !== 0 || event.defaultPrevented) return;
      var link = linkOf(event);
      if (link && (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && newTab(event, link)) return;
      if (event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
      if (inspecting) {
        var target = describeAt(event.clientX, event.clientY, event);
        if (target) {
          event.preventDefault();
          event.stopPropagation();
          lastInspected = event.target && event.target.nodeType === 1 ? event.target : lastInspected;
          post('inspect-target', { target: target });
          return;
        }
      }
      if (!link) return;
      var href = link.getAttribute('href') || '';
      if (href === '') return;
      event.preventDefault();
      // Native fragment navigation would blank a document loaded from inline source.
      if (href.charAt(0) === '#') scrollToFragment(href.slice(1));
      else post('link', { href: href });
    },
    true,
  );

  // ---------------------------------------------------------------------------
  // Keys and zoom

  function selectAll() {
    guard(function () {
      var selection = window.getSelection();
      var range = document.createRange();
      range.selectNodeContents(document.body || root);
      selection.removeAllRanges();
      selection.addRange(range);
    });
  }

  document.addEventListener(
    'keydown',
    function (event) {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      var key = String(event.key || '').toLowerCase();
      if (key === 'f' || key === 'g') {
        event.preventDefault();
        post('find-open');
      } else if (key === 'a') {
        event.preventDefault();
        selectAll();
      }
    },
    true,
  );

  window.addEventListener(
    'wheel',
    function (event) {
      if (!(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      var step = event.deltaY < 0 ? 0.1 : -0.1;
      zoom = Math.round(Math.min(3, Math.max(0.5, zoom + step)) * 100) / 100;
      guard(function () {
        root.style.zoom = String(zoom);
        root.style.transformOrigin = '0 0';
      });
      post('zoom', { percent: Math.round(zoom * 100) });
    },
    { capture: true, passive: false },
  );

  // ---------------------------------------------------------------------------
  // Find

  var SKIPPED = /^(SCRIPT|STYLE|NOSCRIPT|TITLE)$/;
  var WORD = /[\p{L}\p{N}_]/u;
  var groups = [];
  var active = -1;

  function unmark() {
    var parents = [];
    var spans = document.querySelectorAll('span.__tl_find');
    for (var i = 0; i < spans.length; i += 1) {
      var span = spans[i];
      var parent = span.parentNode;
      if (!parent) continue;
      guard(function () {
        while (span.firstChild) parent.insertBefore(span.firstChild, span);
        parent.removeChild(span);
      });
      if (parents.indexOf(parent) < 0) parents.push(parent);
    }
    for (var j = 0; j < parents.length; j += 1) guard(parents[j].normalize.bind(parents[j]));
    groups = [];
    active = -1;
  }

  function textIndex() {
    var spans = [];
    var text = '';
    var walker = document.createTreeWalker(document.body || root, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.data === '' || !node.parentElement || SKIPPED.test(node.parentElement.tagName)) continue;
      spans.push({ node: node, start: text.length, length: node.data.length });
      text += node.data;
    }
    return { spans: spans, text: text };
  }

  function matchesOf(text, query, matchCase, wholeWord) {
    var haystack = matchCase ? text : text.toLowerCase();
    var needle = matchCase ? query : query.toLowerCase();
    var found = [];
    if (needle === '') return found;
    var from = 0;
    for (;;) {
      var at = haystack.indexOf(needle, from);
      if (at < 0) break;
      var end = at + needle.length;
      var fits = !wholeWord || (!WORD.test(text.charAt(at - 1)) && !WORD.test(text.charAt(end)));
      if (fits) {
        found.push({ start: at, end: end });
        from = end;
      } else {
        from = at + 1;
      }
    }
    return found;
  }

  // Wraps [start, end) of the joined text, node by node, in find spans; answers the spans in order.
  function wrap(index, match) {
    var made = [];
    for (var i = index.spans.length - 1; i >= 0; i -= 1) {
      var span = index.spans[i];
      var from = Math.max(match.start, span.start);
      var to = Math.min(match.end, span.start + span.length);
      if (from >= to) continue;
      var piece = guard(function () {
        var node = span.node;
        node.splitText(to - span.start);
        var middle = node.splitText(from - span.start);
        var mark = document.createElement('span');
        mark.className = '__tl_find';
        middle.parentNode.insertBefore(mark, middle);
        mark.appendChild(middle);
        return mark;
      });
      if (piece) made.unshift(piece);
    }
    return made;
  }

  function showActive() {
    for (var i = 0; i < groups.length; i += 1) {
      for (var j = 0; j < groups[i].length; j += 1) {
        groups[i][j].className = i === active ? '__tl_find __tl_find_active' : '__tl_find';
      }
    }
    var first = groups[active] && groups[active][0];
    if (first) guard(function () {
      first.scrollIntoView({ block: 'center', inline: 'nearest' });
    });
  }

  function find(request) {
    guard(unmark);
    var index = guard(textIndex) || { spans: [], text: '' };
    var found = matchesOf(index.text, String(request.query), request.matchCase === true, request.wholeWord === true);
    var wrapped = [];
    // Last to first, so that the offsets of earlier matches stay valid.
    for (var i = found.length - 1; i >= 0; i -= 1) wrapped.unshift(wrap(index, found[i]));
    groups = wrapped;
    active = groups.length > 0 ? 0 : -1;
    showActive();
    post('find-result', { requestId: request.requestId, count: groups.length, activeIndex: active });
  }

  function step(request) {
    if (groups.length > 0) {
      var delta = Number(request.delta) || 0;
      active = (((active + delta) % groups.length) + groups.length) % groups.length;
      showActive();
    }
    post('find-result', { requestId: request.requestId, count: groups.length, activeIndex: active });
  }

  // ---------------------------------------------------------------------------
  // The pane's requests

  function styleElement(selector, make) {
    var element = document.querySelector(selector);
    if (!element) {
      element = make();
      (document.head || root).appendChild(element);
    }
    return element;
  }

  var requests = {
    'apply-css': function (data) {
      var style = styleElement('#__tl_live_css__', function () {
        var made = document.createElement('style');
        made.id = '__tl_live_css__';
        made.setAttribute('data-tl-live-css', '');
        return made;
      });
      style.textContent = String(data.css);
    },
    'apply-theme': function (data) {
      var style = styleElement('style[data-tl-theme-style]', function () {
        var made = document.createElement('style');
        made.setAttribute('data-tl-theme-style', '');
        return made;
      });
      style.textContent = String(data.css);
    },
    find: find,
    'find-step': step,
    'find-clear': unmark,
    'select-all': selectAll,
    'scroll-top': function () {
      window.scrollTo({ top: 0, behavior: reducedMotion() ? 'auto' : 'smooth' });
    },
    'inspect-mode': function (data) {
      inspecting = data.active === true;
      root.style.cursor = inspecting ? 'crosshair' : '';
    },
    'scroll-to-inspect': function () {
      if (lastInspected && lastInspected.isConnected) lastInspected.scrollIntoView({ block: 'center', inline: 'nearest' });
    },
    print: function () {
      post('print-content', { html: root.outerHTML });
    },
  };

  window.addEventListener('message', function (event) {
    if (event.source !== host || event.source === window) return;
    var data = event.data;
    if (!data || typeof data !== 'object' || data.sessionId !== SESSION || typeof data.type !== 'string') return;
    if (data.type.indexOf(PREFIX) !== 0) return;
    var handle = requests[data.type.slice(PREFIX.length)];
    if (typeof handle === 'function' && Object.prototype.hasOwnProperty.call(requests, data.type.slice(PREFIX.length))) {
      guard(function () {
        handle(data);
      });
    }
  });

  // ---------------------------------------------------------------------------
  // Scroll reports, once a frame at most

  var scrollQueued = false;
  window.addEventListener(
    'scroll',
    function () {
      if (scrollQueued) return;
      scrollQueued = true;
      requestAnimationFrame(function () {
        scrollQueued = false;
        post('scroll', { y: window.scrollY });
      });
    },
    { passive: true },
  );
})();
