// The C calls of page.h, linked into the program's script. Each hands over to the page's
// own handlers (Module.page, set up by site/zapnik.js), which own the canvas, the input
// queue and the sound.
mergeInto(LibraryManager.library, {
  page_canvas_size: function (width, height) {
    var size = Module.page.canvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },
  page_show: function (pixels, width, height, rects, count) {
    var list = [];
    for (var i = 0; i < count * 4; i++) list.push(HEAP32[(rects >> 2) + i]);
    Module.page.show(HEAPU8, pixels, width, height, list);
  },
  page_output: function (text, length) {
    Module.page.output(UTF8ToString(text, length));
  },
  page_next_input: function (code, codeSize, key, keySize, modifiers) {
    var input = Module.page.nextInput();
    if (!input) return 0;
    if (input.kind === 1) {
      stringToUTF8(input.code, code, codeSize);
      stringToUTF8(input.key, key, keySize);
      HEAP32[modifiers >> 2] = input.modifiers;
    }
    return input.kind;
  },
  page_wait: function (ms, precise) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wait(ms, precise !== 0, function () { wakeUp(0); });
    });
  },
  page_look: function (name, changed) {
    Module.page.look(UTF8ToString(name), changed !== 0);
  },
  page_held: function (held) {
    Module.page.held(held !== 0);
  },
  page_hidden: function () {
    return Module.page.hidden() ? 1 : 0;
  },
  page_audio_frame: function () {
    return Module.page.audioFrame();
  },
  page_audio_push: function (first, samples, count) {
    Module.page.audioPush(first, HEAP16.slice(samples >> 1, (samples >> 1) + count));
  },
  page_video_wanted: function () {
    return Module.page.video ? 1 : 0;
  },
  page_video_frames: function (planes, width, height, count) {
    return Module.page.video.frames(HEAPU8.subarray(planes, planes + width * height * 3 / 2), width, height, count);
  },
  page_video_sound: function (samples, count) {
    Module.page.video.sound(HEAP16.slice(samples >> 1, (samples >> 1) + count));
  },
  page_video_end: function () {
    Module.page.video.end();
  },
  page_words: function (text, out, size) {
    return stringToUTF8(Module.page.words(UTF8ToString(text)), out, size);
  },
});
