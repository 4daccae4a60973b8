// Game controllers through the Gamepad API: any button pressed counts as a key (as a tap
// does: a space), to start, to end play and to play again. The browser says nothing of a
// button by itself, so the pads are read once an animation frame, but only while one is
// connected: a page with none, or left idle with none, does no work for them.
'use strict';

window.ZapnikGamepad = (function () {
  // watch(press): press() for each button that goes down from now on.
  function watch(press) {
    const down = new Map();  // a pad's index: which of its buttons were down when last read
    let frame = 0;

    const pads = () => [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter((p) => p && p.connected);

    function read() {
      frame = 0;
      const now = pads();
      for (const pad of now) {
        const was = down.get(pad.index) || [];
        const is = pad.buttons.map((b) => b.pressed);
        // A button down when the pad was first seen (held while plugged in) is no press.
        if (down.has(pad.index) && is.some((on, i) => on && !was[i])) press();
        down.set(pad.index, is);
      }
      for (const index of [...down.keys()]) if (!now.some((p) => p.index === index)) down.delete(index);
      if (now.length > 0) frame = requestAnimationFrame(read);
    }
    const start = () => { if (!frame) frame = requestAnimationFrame(read); };

    window.addEventListener('gamepadconnected', start);
    window.addEventListener('gamepaddisconnected', start);  // one more look, which ends it
    start();  // a pad the page was opened with, which Chrome reports again only once pressed
  }
  return { watch };
})();
