// Runs before the bundle is parsed: paint the boot background in the ink colour
// of the last run, so a dark theme does not flash the light default.
(function () {
  try {
    var ink = window.localStorage.getItem('tl.lastInk');
    if (!ink) return;
    if (window.CSS && CSS.supports && !CSS.supports('color', ink)) return;
    document.documentElement.style.setProperty('--tl-boot-bg', ink);
  } catch (e) {
    // Storage can be disabled or full; the default background is fine then.
  }
})();
