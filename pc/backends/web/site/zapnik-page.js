// The page around the program: reads the settings from the address, runs the program
// (zapnik.js) with the canvas, the keys, taps and sound of this page, and when it ends
// offers its output files as downloads and a new run at the next key or tap.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const outputBox = document.getElementById('output');
  const messages = document.getElementById('messages');
  const endLine = document.getElementById('end');
  const downloads = document.getElementById('downloads');
  const soundNote = document.getElementById('sound-note');
  const pausedLine = document.getElementById('paused');

  const settings = window.ZapnikSettings;

  // What the tests and the curious can read: first picture, time spent running, frames.
  const stats = { firstPictureMs: null, busyMs: 0, turns: 0, runs: 0, exitStatus: null,
                  audioBaseLatency: null, audioOutputLatency: null, audioPushes: 0, audioLoudPushes: 0, audioPath: null };
  window.zapnikStats = stats;

  let program = null;   // the running program's module
  let ended = false;
  let inputs = [];      // what the page took since the program last looked
  let pendingWait = null;
  let resumedAt = performance.now();

  // A wait of the program: it ends at its time, or at once when input comes.
  const messageChannel = new MessageChannel();
  let onMessage = null;
  messageChannel.port1.onmessage = () => { const f = onMessage; onMessage = null; if (f) f(); };

  function wakeWaiting() {
    if (!pendingWait) return;
    const w = pendingWait;
    pendingWait = null;
    clearTimeout(w.timer);
    onMessage = null;
    resumedAt = performance.now();
    try {
      w.wake();
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;  // the program ended in this turn
    }
  }

  // The browser's timers wait 4 ms at least once nested: precise waits that are short, and
  // the last ms of longer ones, wait on messages instead, which come at once, so 1-ms delays
  // stay 1 ms. Even a wait of 0 gives the browser its turn. A hidden page waits on timers
  // only, which the browser slows down, so it costs next to nothing.
  function wait(ms, precise, wake) {
    const now = performance.now();
    stats.busyMs += now - resumedAt;
    stats.turns++;
    const due = now + ms;
    pendingWait = { wake, timer: 0 };
    const later = (left) => {
      if (document.hidden) pendingWait.timer = setTimeout(step, Math.max(left, 0));
      else if (!precise && left > 0) pendingWait.timer = setTimeout(step, left);
      else if (left >= 5) pendingWait.timer = setTimeout(step, left - 1);
      else { onMessage = step; messageChannel.port2.postMessage(0); }
    };
    const step = () => {
      if (!pendingWait) return;
      const left = due - performance.now();
      if (left <= 0 || inputs.length) return wakeWaiting();
      later(left);
    };
    later(inputs.length ? 0 : ms);
  }

  // The canvas takes a whole number of device pixels per machine pixel where that fills most
  // of the room, else all of the room's width (a phone): the presenter then scales smoothly.
  let sizeChanged = false;
  let size = null;
  function canvasSize() {
    if (size && !sizeChanged) return size;
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === canvas;
    const roomW = full ? screen.width : document.documentElement.clientWidth;
    const roomH = full ? screen.height : Math.max(window.innerHeight - 90, 240);
    const fitW = Math.min(roomW, roomH * 4 / 3);
    const scale = Math.floor(Math.min(roomW * ratio / 640, roomH * ratio / 480));
    let w, h, cssW;
    if (scale >= 1 && 640 * scale / ratio >= 0.75 * fitW) {
      w = 640 * scale;
      h = 480 * scale;
      cssW = w / ratio;
    } else {
      cssW = Math.max(fitW, 1);
      w = Math.max(1, Math.round(cssW * ratio));
      h = Math.max(1, Math.round(w * 3 / 4));
    }
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = null;
    }
    canvas.style.width = cssW + 'px';
    canvas.style.height = (cssW * h / w) + 'px';
    sizeChanged = false;
    size = [w, h];
    return size;
  }
  window.addEventListener('resize', () => { sizeChanged = true; wakeWaiting(); });
  document.addEventListener('fullscreenchange', () => { sizeChanged = true; wakeWaiting(); });

  let image = null;
  function show(heap, pixels, width, height, rects) {
    if (!image || image.data.buffer !== heap.buffer || image.pointer !== pixels || image.width !== width) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
      image.pointer = pixels;
    }
    for (let i = 0; i < rects.length; i += 4) context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    if (stats.firstPictureMs === null) stats.firstPictureMs = performance.now();
  }

  // Standard output as text: code page 437 arrives as Unicode; CR LF become line ends.
  let outputText = '';
  function output(text) {
    outputText += text;
    outputBox.textContent = outputText.replace(/\r\n/g, '\n');
  }

  // Sound may start only after the page's first key or click; till then a note says so.
  let audio = null;          // { context, node } once asked for
  let soundWanted = false;   // the program plays sound: it has asked where the output is
  let gestured = false;
  function startAudio() {
    if (audio || !soundWanted || !gestured || !window.AudioContext) return;
    const ctx = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
    audio = { context: ctx, node: null, chunks: null };
    audio.gain = ctx.createGain();
    audio.gain.gain.value = settings.gain();
    audio.gain.connect(ctx.destination);
    const ready = (path) => {
      audio.node.connect(audio.gain);
      stats.audioPath = path;
      stats.audioBaseLatency = ctx.baseLatency ?? null;
      stats.audioOutputLatency = ctx.outputLatency ?? null;
    };
    if (ctx.audioWorklet) {
      ctx.audioWorklet.addModule('speaker-worklet.js').then(() => {
        audio.node = new AudioWorkletNode(ctx, 'zapnik-speaker', { outputChannelCount: [1] });
        ready('worklet');
      }).catch((e) => messages.append('zapnik: no sound: ' + e + '\n'));
    } else {
      // Without a worklet (a page served over plain http from elsewhere): the same queue, played
      // from the page's own thread.
      audio.chunks = [];
      audio.node = ctx.createScriptProcessor(1024, 0, 1);
      audio.node.onaudioprocess = (e) => {
        const out = e.outputBuffer.getChannelData(0);
        const start = Math.round(e.playbackTime * ctx.sampleRate);
        for (let i = 0; i < out.length; i++) {
          const at = start + i;
          while (audio.chunks.length && audio.chunks[0].first + audio.chunks[0].samples.length <= at) audio.chunks.shift();
          const c = audio.chunks[0];
          out[i] = c && at >= c.first ? c.samples[at - c.first] / 32768 : 0;
        }
      };
      ready('script processor');
    }
    ctx.resume();
    soundNote.hidden = true;
  }
  function audioFrame() {
    if (!soundWanted) {
      soundWanted = true;
      soundNote.hidden = gestured;
      startAudio();
    }
    if (!audio || !audio.node || audio.context.state !== 'running') return -1;
    return Math.floor(audio.context.currentTime * audio.context.sampleRate);
  }
  function audioPush(first, samples) {
    if (!audio || !audio.node) return;
    stats.audioPushes++;
    if (samples.some((v) => v !== 0)) stats.audioLoudPushes++;
    if (audio.chunks) audio.chunks.push({ first, samples });
    else audio.node.port.postMessage({ first, samples }, [samples.buffer]);
  }

  function gesture() {
    gestured = true;
    startAudio();
  }

  function modifiersOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
  }

  // The browser keeps its own keys (reload, tabs, developer tools); every other key is the
  // PC's, and never scrolls the page.
  function browserKey(e) {
    if (e.metaKey || e.key === 'F12') return true;
    return e.ctrlKey && !e.altKey && ['r', 'R', 'l', 't', 'T', 'w', 'n', 'N', 'Tab', 'PageUp', 'PageDown'].includes(e.key);
  }

  document.addEventListener('keydown', (e) => {
    if (browserKey(e)) return;
    // A button that has the focus is pressed by Enter or the space bar as usual, and the
    // volume's slider takes its keys.
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    if (e.target instanceof HTMLInputElement) return;
    e.preventDefault();
    gesture();
    if (ended) {
      if (!e.repeat) restart();
      return;
    }
    if (e.altKey && e.key === 'Enter') return toggleFullscreen();
    if (e.ctrlKey && e.key === 'F5') return screenshot();
    inputs.push({ kind: 1, code: e.code, key: e.key, modifiers: modifiersOf(e) });
    wakeWaiting();
  });
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.focus();
    gesture();
    if (ended) return restart();
    inputs.push({ kind: 2 });
    wakeWaiting();
  });
  endLine.addEventListener('pointerdown', () => { if (ended) restart(); });

  // Pause holds the program until the next key: the page's title and a line say so.
  function held(on) {
    document.title = on ? 'Zapnik \u2014 Paused' : 'Zapnik';
    pausedLine.hidden = !on;
  }

  function nextInput() {
    if (sizeChanged) return null;  // shown again at the new size first
    return inputs.shift() || null;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', () => { gesture(); toggleFullscreen(); });

  // The picture as shown, as the window's Ctrl+F5 saves it.
  let screenshots = 0;
  function screenshot() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      screenshots++;
      offer(blob, 'zapnik-' + String(screenshots).padStart(3, '0') + '.png', false);
    }, 'image/png');
  }
  document.getElementById('screenshot').addEventListener('click', () => { gesture(); screenshot(); });
  document.getElementById('look').addEventListener('click', () => {
    if (ended) return settings.nextLook();
    inputs.push({ kind: 3 });
    wakeWaiting();
  });

  // A file downloaded as a click on a link to it would; listed too, when it is an output.
  function offer(blob, name, list) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    if (list) {
      const item = document.createElement('li');
      item.append(link);
      downloads.append(item);
    }
    const click = link.cloneNode(true);
    document.body.append(click);
    click.click();
    click.remove();
  }

  function finish(status) {
    if (ended) return;
    ended = true;
    stats.exitStatus = status;
    wakeWaiting();
    for (const name of settings.outputNames) {
      let bytes = null;
      try { bytes = program.FS.readFile(name); } catch (e) { bytes = null; }
      if (bytes) offer(new Blob([bytes]), name.split('/').pop(), true);
    }
    endLine.hidden = status === 2;
  }

  function restart() {
    if (stats.exitStatus === 2) return;  // a bad setting: the same address would stop again
    ended = false;
    endLine.hidden = true;
    held(false);
    downloads.textContent = '';
    messages.textContent = '';
    outputText = '';
    outputBox.textContent = '';
    inputs = [];
    run();
  }

  function run() {
    stats.runs++;
    const page = { canvasSize, show, output, nextInput, wait, audioFrame, audioPush, held, look: settings.look };
    resumedAt = performance.now();
    // The options object becomes the program's module, FS and all.
    const environment = settings.environment();
    settings.started(environment);
    program = {
      arguments: settings.bugs === null ? [] : ['--', settings.bugs],
      page,
      preRun: [(module) => { Object.assign(module.ENV, environment); }],
      print: (text) => console.log(text),
      printErr: (text) => { messages.append(text + '\n'); console.warn(text); },
      onExit: finish,
      onAbort: (what) => { messages.append('zapnik: the program stopped: ' + what + '\n'); },
    };
    window.zapnikModule = program;
    createZapnik(program);
  }

  settings.onGainChange(() => { if (audio) audio.gain.gain.value = settings.gain(); });
  run();
})();
