// The page around the program: reads the settings from the address, runs the program
// (zapnik.js) with the canvas, the keys, taps and sound of this page, and when it ends
// offers its output files as downloads, the run as a link, and a new run at the next key
// or tap. The canvas takes the game's keys while it has the focus; Tab and Escape leave it
// for the page's controls.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const outputBox = $('output');
  const endLine = $('end');
  const downloads = $('downloads');
  const soundNote = $('sound-note');
  const pausedLine = $('paused');
  const pauseButton = $('pause');
  const tapStart = $('tap-start');
  const keysOverlay = $('keys-overlay');

  const say = window.ZapnikMessages.say;
  const settings = window.ZapnikSettings;
  const share = window.ZapnikShare;
  const pictures = window.ZapnikPictures;

  // What the tests and the curious can read: first picture, time spent running, turns given
  // to the browser, writes to the canvas, runs.
  const stats = { firstPictureMs: null, busyMs: 0, turns: 0, canvasWrites: 0, runs: 0, exitStatus: null, videoMs: null,
                  audioBaseLatency: null, audioOutputLatency: null, audioPushes: 0, audioLoudPushes: 0, audioPath: null };
  window.zapnikStats = stats;

  let program = null;   // the running program's module
  let ended = false;
  let atTitle = false;  // the run shows its title, waiting for its first key
  const forever = 1e8;  // a wait this long (ms) ends only on input
  let inputs = [];      // what the page took since the program last looked
  let pendingWait = null;
  let resumedAt = performance.now();
  let recordFile = null;  // where the running program records its run
  let replayText = null;  // a shared run to replay, once
  let replayedText = null;  // the shared run the running program replays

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
  // stay 1 ms; short waits that may end late set their timer from a message. Even a wait
  // of 0 gives the browser its turn. A hidden page waits on timers
  // only, and input does not end its waits: the program holds itself while hidden, and
  // showing the page ends the wait.
  function wait(ms, precise, wake) {
    // The title waits for its key with no end; play waits for its frames (a wait of 0 only
    // gives the browser its turn).
    if (ms > 0 && ms < forever && atTitle) leaveTitle();
    const now = performance.now();
    stats.busyMs += now - resumedAt;
    stats.turns++;
    const due = now + ms;
    const waiting = { wake, timer: 0 };
    pendingWait = waiting;
    const message = (f) => { onMessage = f; messageChannel.port2.postMessage(0); };
    const later = (left) => {
      if (document.hidden) waiting.timer = setTimeout(step, Math.max(left, 0));
      else if (!precise && left >= 4) waiting.timer = setTimeout(step, Math.ceil(left));
      // A timer set from a message is not nested, so the browser does not stretch it to 4 ms.
      else if (!precise && left > 0) message(() => { if (pendingWait === waiting) waiting.timer = setTimeout(step, Math.ceil(left)); });
      else if (left >= 5) waiting.timer = setTimeout(step, left - 1);
      else message(step);
    };
    const step = () => {
      if (pendingWait !== waiting) return;
      const left = due - performance.now();
      if (left <= 0 || (inputs.length && !document.hidden)) return wakeWaiting();
      later(left);
    };
    later(inputs.length && !document.hidden ? 0 : ms);
  }
  document.addEventListener('visibilitychange', () => { if (!document.hidden) wakeWaiting(); });

  // The canvas's backing store, in device pixels, at the width the page's rule gives
  // (window.zapnikScreenWidth, in the page's head, which sizes the box before any layout).
  let sizeChanged = false;
  let size = null;
  function canvasSize() {
    if (size && !sizeChanged) return size;
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === canvas;
    const cssW = window.zapnikScreenWidth(full);
    const w = Math.max(1, Math.round(cssW * ratio));
    const h = Math.max(1, Math.round(w * 3 / 4));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = null;
    }
    if (!full) document.documentElement.style.setProperty('--screen-width', cssW + 'px');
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
    stats.canvasWrites += rects.length / 4;
    if (stats.firstPictureMs === null) {
      stats.firstPictureMs = performance.now();
      // The note is there from the start (nothing moves); by now the run has said whether it
      // makes sound.
      if (!soundWanted) soundNote.classList.remove('shown');
      // Offline play, set up once the first picture is out of the way.
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    }
  }

  // Standard output as text: code page 437 arrives as Unicode; CR LF become line ends.
  let outputText = '';
  function output(text) {
    outputText += text;
    outputBox.textContent = outputText.replace(/\r\n/g, '\n');
  }

  // Sound may start only after the page's first key or click; till then a note says so (the
  // page has it from the start, and hides it at the first picture of a run without sound).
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
      }).catch((e) => say('The sound cannot start in this browser (' + e.message + '): the game plays on silent.'));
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
    soundNote.classList.remove('shown');
  }
  function audioFrame() {
    if (!soundWanted) {
      soundWanted = true;
      soundNote.classList.toggle('shown', !gestured);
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
  // Any key or click on the page lets the page's sound start.
  document.addEventListener('pointerdown', gesture, true);
  document.addEventListener('keydown', gesture, true);

  function leaveTitle() {
    atTitle = false;
    tapStart.hidden = true;
    canvas.classList.add('playing');
  }

  // Input for the program; after the end, a key or tap starts a new run instead.
  function give(input) {
    gesture();
    if (ended) return restart();
    leaveTitle();
    inputs.push(input);
    wakeWaiting();
  }
  const tap = { kind: 2 };  // a tap or click: the program takes it as a key (a space)

  function modifiersOf(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
  }

  // The browser keeps its own keys (reload, tabs, developer tools).
  function browserKey(e) {
    if (e.metaKey || e.key === 'F12') return true;
    return e.ctrlKey && !e.altKey && ['r', 'R', 'l', 't', 'T', 'w', 'n', 'N', 'Tab', 'PageUp', 'PageDown'].includes(e.key);
  }
  const modifierAlone = (e) => ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].includes(e.key);
  const plain = (e) => !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;

  // The list of keys over the screen (F1), until the next key, which it takes for itself.
  function showKeys() {
    keysOverlay.replaceChildren(document.querySelector('#keys dl').cloneNode(true));
    keysOverlay.hidden = false;
  }
  const hideKeys = () => { keysOverlay.hidden = true; };

  // The page's own keys work wherever the focus is; the rest are the program's while the
  // canvas has the focus, and there never scroll the page. Tab leaves the canvas as usual;
  // Escape leaves it for the first of the controls.
  document.addEventListener('keydown', (e) => {
    if (browserKey(e)) return;
    if (!keysOverlay.hidden) {
      if (modifierAlone(e)) return;
      e.preventDefault();
      return hideKeys();
    }
    if (e.key === 'F1' && plain(e)) {
      e.preventDefault();
      return showKeys();
    }
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      gesture();
      return toggleFullscreen();
    }
    if (e.ctrlKey && e.key === 'F5') {
      e.preventDefault();
      return screenshot();
    }
    if (e.ctrlKey && e.key === 'F7') {
      e.preventDefault();
      return nextLook();
    }
    if (e.target !== canvas || e.key === 'Tab') return;
    e.preventDefault();
    if (e.key === 'Escape') return leaveCanvas();
    if (ended && e.repeat) return;
    give({ kind: 1, code: e.code, key: e.key, modifiers: modifiersOf(e) });
  });
  function leaveCanvas() {
    const first = [...document.querySelectorAll('#bar button, #bar select, #bar input')].find((c) => c.offsetParent !== null);
    if (first) first.focus();
    else canvas.blur();
  }
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.focus();
    give(tap);
  });
  document.addEventListener('pointerdown', hideKeys, true);
  endLine.addEventListener('pointerdown', () => { if (ended) restart(); });
  tapStart.addEventListener('click', () => {
    canvas.focus({ preventScroll: true });
    give(tap);
  });
  $('key').addEventListener('click', () => give(tap));
  // A game controller's button is a key too.
  if (window.ZapnikGamepad) window.ZapnikGamepad.watch(() => give(tap));

  // Pause holds the program until the next key: the page's title, a line and the Pause
  // button say so. The button gives the Pause key, or while held a key, which the hold
  // throws away; the canvas then has the focus, so that a key goes on as well.
  let isHeld = false;
  function held(on) {
    isHeld = on;
    canvas.classList.toggle('playing', !on && !atTitle && !ended);
    document.title = on ? 'Zapnik \u2014 Paused' : 'Zapnik';
    pausedLine.hidden = !on;
    pauseButton.textContent = on ? 'Paused' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(on));
  }
  pauseButton.addEventListener('click', () => {
    if (ended) return;
    canvas.focus({ preventScroll: true });
    give(isHeld ? tap : { kind: 1, code: 'Pause', key: 'Pause', modifiers: 0 });
  });

  function nextInput() {
    if (sizeChanged) return null;  // shown again at the new size first
    return inputs.shift() || null;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen().catch((e) => say('The browser refused full screen: ' + e.message));
  }
  $('fullscreen').addEventListener('click', () => { gesture(); toggleFullscreen(); });

  // The picture as shown, as the window's Ctrl+F5 saves it.
  let screenshots = 0;
  function screenshot() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      screenshots++;
      offer(blob, 'zapnik-' + String(screenshots).padStart(3, '0') + '.png', false);
    }, 'image/png');
  }
  $('screenshot').addEventListener('click', () => { gesture(); screenshot(); });

  // The next look: the running program draws in it; between runs it is the next run's.
  function nextLook() {
    if (ended) return settings.nextLook();
    inputs.push({ kind: 3 });
    wakeWaiting();
  }
  $('look').addEventListener('click', nextLook);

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

  // A download's name: the output's own, less its folders, with what file systems refuse
  // replaced; any other Unicode stays as it is.
  function downloadName(name) {
    const base = name.split('/').pop().replace(/[\\:*?"<>|\u0000-\u001f\u007f]/g, '_').replace(/^[. ]+|[. ]+$/g, '');
    return base || 'zapnik-output';
  }

  // Links: the settings in use, or (at the end) the whole run, shown in a box to copy and
  // put on the clipboard where the browser lets the page.
  const shareBox = $('share-box');
  const shareLink = $('share-link');
  const shareNote = $('share-note');
  function showLink(address, what = 'Link') {
    shareBox.hidden = false;
    $('share-label').textContent = what;
    shareLink.value = address;
    shareNote.textContent = '';
    const copied = navigator.clipboard && window.isSecureContext
      ? navigator.clipboard.writeText(address).then(() => true, () => false) : Promise.resolve(false);
    copied.then((done) => { shareNote.textContent = done ? 'Copied.' : 'Copy it from the box.'; });
  }
  $('copy-link').addEventListener('click', () => showLink(settings.address()));
  // The page inside another: with these settings, or replaying the shared run it was opened with.
  let sharedText = null;  // the run of the link this page was opened with
  $('embed').addEventListener('click', async () => {
    showLink(settings.embedCode(sharedText === null ? '' : await share.fragmentOf(sharedText)), 'HTML');
  });
  let runText = null;  // the run just ended, as recorded
  $('share').addEventListener('click', async () => {
    const fragment = await share.fragmentOf(runText);
    if (fragment.length > share.maxChars) {
      shareBox.hidden = false;
      shareLink.value = '';
      shareNote.textContent = `This run is too long to share as a link (${(fragment.length / 1024).toFixed(0)} KB).`;
      return;
    }
    showLink(settings.address() + fragment);
  });

  // The run's video, from its recording (Save video, or ?video= when the run ends): made in a
  // program of its own (zapnik-video.js, loaded when first wanted), with a progress bar, and
  // downloaded.
  const videoButton = $('video');
  const videoLine = $('video-line');
  const videoProgress = $('video-progress');
  let videoText = null;   // the recorded run the button makes a video of
  let making = false;
  let videoMaker = null;
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src + ' did not load'));
      document.head.append(script);
    });
  }
  function loadVideoMaker() {
    if (!videoMaker) {
      videoMaker = loadScript('webm-muxer.js').then(() => loadScript('zapnik-video.js')).then(() => window.ZapnikVideo);
      videoMaker.catch(() => { videoMaker = null; });
    }
    return videoMaker;
  }
  // Whether this browser makes videos: the reason it does not, or null (WebCodecs is asked alone,
  // so that a browser without it loads nothing more).
  let videoMissing = null;
  function whyNoVideo() {
    if (!videoMissing) {
      videoMissing = typeof VideoEncoder !== 'function' || typeof AudioEncoder !== 'function'
        ? Promise.resolve('this browser has no WebCodecs') : loadVideoMaker().then((maker) => maker.missing(), (e) => {
          videoMissing = null; // a script that did not load is tried again at the next click
          return e.message;
        });
    }
    return videoMissing;
  }
  async function offerVideo(text) {
    videoText = text;
    videoButton.hidden = text === null;
    if (text === null) return;
    const why = await whyNoVideo();
    videoButton.textContent = why ? `Save video: ${why}` : 'Save video';
    videoButton.setAttribute('aria-disabled', String(why !== null));
  }
  async function saveVideo(name) {
    if (making || videoText === null) return;
    const why = await whyNoVideo();
    if (why) return say(`zapnik: no video: ${why}.`);
    making = true;
    videoButton.setAttribute('aria-disabled', 'true');
    videoProgress.value = 0;
    videoLine.hidden = false;
    const started = performance.now();
    try {
      const maker = await loadVideoMaker();
      const blob = await maker.make({ runText: videoText, environment: settings.videoEnvironment(), install: (fs) => pictures.install(fs),
                                      progress: (fraction) => { videoProgress.value = Math.round(fraction * 100); }, say });
      stats.videoMs = performance.now() - started;
      offer(blob, downloadName(name), true);
    } catch (e) {
      say('The video could not be made: ' + e.message);
    } finally {
      making = false;
      videoLine.hidden = true;
      videoButton.setAttribute('aria-disabled', 'false');
    }
  }
  videoButton.addEventListener('click', () => saveVideo('zapnik-run.webm'));
  const videoName = settings.videoName;
  if (videoName !== null && !/\.webm$/i.test(videoName))
    say(`zapnik: video= names a WebM file (NAME.webm), not '${videoName}' ${window.ZapnikMessages.helpHint}`);

  function finish(status) {
    if (ended) return;
    ended = true;
    leaveTitle();
    canvas.classList.remove('playing');
    stats.exitStatus = status;
    if (status !== 0) $('replaying').hidden = true;
    wakeWaiting();
    for (const name of settings.outputNames) {
      let bytes = null;
      try { bytes = program.FS.readFile(name); } catch (e) { bytes = null; }
      if (bytes) offer(new Blob([bytes]), downloadName(name), true);
    }
    runText = null;
    try { runText = recordFile ? program.FS.readFile(recordFile, { encoding: 'utf8' }) : null; } catch (e) { runText = null; }
    $('share').hidden = runText === null || status === 2;
    endLine.hidden = status === 2;
    offerVideo(status === 0 ? runText ?? replayedText : null).then(() => {
      if (status === 0 && videoName !== null && /\.webm$/i.test(videoName)) saveVideo(videoName);
    });
  }

  function restart() {
    if (stats.exitStatus === 2) return;  // a bad setting: the same address would stop again
    ended = false;
    endLine.hidden = true;
    $('share').hidden = true;
    videoButton.hidden = true;
    held(false);
    downloads.textContent = '';
    window.ZapnikMessages.clear();
    run();
  }

  // A new choice of bugs or pictures: a run still at its title starts again with it at once;
  // one under way keeps what it has, and the next run takes it.
  function startAgainAtTitle() {
    if (!atTitle || ended || !program) return;
    if (pendingWait) clearTimeout(pendingWait.timer);
    pendingWait = null;
    onMessage = null;
    program = null;
    window.ZapnikMessages.clear();
    run();
  }
  settings.onBugsChange(startAgainAtTitle);
  pictures.onChange(startAgainAtTitle);

  function run() {
    stats.runs++;
    outputText = '';
    outputBox.textContent = '';
    inputs = [];
    held(false);
    // A run that was given up (a new one started at the title) gets no more turns.
    const mine = (f) => (...args) => (program === module ? f(...args) : undefined);
    const page = { canvasSize, show: mine(show), output: mine(output), nextInput: mine(nextInput), wait: mine(wait),
                   audioFrame, audioPush: mine(audioPush), held: mine(held), look: settings.look, hidden: () => document.hidden,
                   words: window.ZapnikMessages.pageWords };
    resumedAt = performance.now();
    // The page records every run, to share it; a shared run is replayed once, as it was
    // recorded: its own settings and arguments, not the address's.
    const replay = replayText;
    replayText = null;
    replayedText = replay;
    const extra = {};
    recordFile = settings.recordName || '/zapnik-run.txt';
    if (replay !== null) {
      extra.ZAPNIK_REPLAY = window.ZapnikMessages.sharedRunFile;
      recordFile = settings.recordName;
    }
    if (!settings.recordName && recordFile) extra.ZAPNIK_RECORD = recordFile;
    const environment = settings.environment(extra, replay !== null);
    settings.started(environment);
    settings.unknown.forEach((name) => say(`zapnik: the address's ${name}= is not a setting of this page, and is left out ` +
                                            window.ZapnikMessages.helpHint));
    $('replaying').hidden = replay === null;
    // Tap to start is there from the start of a run (no layout shift when the title comes).
    atTitle = replay === null;
    tapStart.hidden = !atTitle;
    canvas.classList.toggle('playing', !atTitle);
    // The options object becomes the program's module, FS and all. The files are put in
    // once the runtime is up, when the data files are in place, just before main.
    const module = {
      arguments: settings.bugs === null || replay !== null ? [] : ['--', settings.bugs],
      page,
      preRun: [(m) => { Object.assign(m.ENV, environment); }],
      onRuntimeInitialized: () => {
        window.ZapnikMessages.started = true;
        pictures.install(module.FS);
        if (replay !== null) module.FS.writeFile(window.ZapnikMessages.sharedRunFile, replay);
      },
      print: (text) => console.log(text),
      // Before the program runs, what the runtime says is about loading it: the page says
      // that in its own words, if it fails.
      printErr: (text) => { if (program === module && window.ZapnikMessages.started) say(text); console.warn(text); },
      onExit: (status) => { if (program === module) finish(status); },
      onAbort: (what) => { if (program === module) window.ZapnikMessages.unexpected('the program stopped: ' + what); },
    };
    program = module;
    window.zapnikModule = module;
    if (typeof createZapnik !== 'function') return window.ZapnikMessages.unexpected('zapnik.js did not load');
    createZapnik(module).catch((e) => { if (program === module) window.ZapnikMessages.unexpected(e && e.message ? e.message : String(e)); });
  }

  settings.onGainChange(() => { if (audio) audio.gain.gain.value = settings.gain(); });
  // A shared run in the address is read first (it is compressed), then taken out of the
  // address, so that a reload plays anew.
  share.takeFragment().then((text) => {
    replayText = text;
    sharedText = text;
  }, (e) => {
    say(e.message);
  }).finally(() => {
    if (window.ZapnikMessages.fromFile) return;  // nothing would load: the page says how to serve it
    // Inside another page the focus stays where that page has it, until a click here.
    if (!settings.embedded) canvas.focus({ preventScroll: true });
    run();
  });
})();
