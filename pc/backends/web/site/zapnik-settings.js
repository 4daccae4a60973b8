// The page's settings: the address's parameters (?fps=30 is ZAPNIK_FPS; ?bugs=7 the game's
// argument, which the bugs chooser sets too), then what the page's own controls chose and
// kept in the browser's local storage (look, volume, sound on or off), for each run of the
// program; the address to share them; and how loud the page plays what the run makes.
'use strict';

window.ZapnikSettings = (function () {
  const params = new URLSearchParams(location.search);
  const volumeControl = document.getElementById('volume');
  const soundButton = document.getElementById('sound');

  // Stored choices that are not values of their setting are left alone.
  const choices = {
    look: (v) => ['sharp', 'crt', 'crt-green', 'crt-amber'].includes(v),  // as ZAPNIK_LOOK
    volume: (v) => /^(100|[1-9]?[0-9])$/.test(v),
    sound: (v) => v === 'on' || v === 'off',
  };
  function stored(name) {
    try {
      const value = localStorage.getItem('zapnik.' + name);
      return value !== null && choices[name](value) ? value : null;
    } catch (e) {
      return null;  // storage refused (a private window, say)
    }
  }
  function store(name, value) {
    try { localStorage.setItem('zapnik.' + name, value); } catch (e) { /* kept for this page only */ }
  }

  // Emscripten's runtime copies each environment value into the program one UTF-16 unit to
  // a byte: the page hands it the value's UTF-8 bytes, one to a unit, so é arrives as C3 A9.
  const utf8Units = (text) => String.fromCharCode(...new TextEncoder().encode(text));

  // The outputs the address names, which the page offers as downloads at the end.
  const outputs = ['snapshot', 'wav', 'trace', 'record'];
  // The address's parameters, as the page's list (Settings) gives them: the program's
  // settings that a page has, and those that are none (the game's argument, the page shown
  // inside another). Others are left out, and said, but for those that sites add to the
  // links they pass on (utm_source, fbclid, gclid).
  const names = ['bugs', 'adapter', 'look', 'sound', 'volume', 'fps', 'clock', 'time', 'keys', ...outputs, 'video', 'embed'];
  const noSettings = new Set(['bugs', 'video', 'embed']);
  const tracking = /^utm_|clk?id$/i;
  const unknown = [...new Set(params.keys())].filter((name) => !names.includes(name) && !tracking.test(name));

  // What a recorded run sets itself, so that it happens again the same way: a shared run
  // replays as it was recorded, whatever the address it is opened with says of these.
  const setByRun = ['adapter', 'time', 'keys'];

  // The settings of a new run: the address's first, then the stored choices; extra ones
  // (the page's own recording, a shared run to replay) last. A replay leaves out what the
  // run sets.
  function environment(extra = {}, replaying = false) {
    const env = {};
    params.forEach((value, name) => {
      if (!names.includes(name) || noSettings.has(name) || (replaying && setByRun.includes(name))) return;
      env['ZAPNIK_' + name.toUpperCase()] = value;
    });
    for (const name of Object.keys(choices)) {
      const variable = 'ZAPNIK_' + name.toUpperCase();
      const value = stored(name);
      if (!(variable in env) && value !== null) env[variable] = value;
    }
    Object.assign(env, extra);
    for (const name of Object.keys(env)) env[name] = utf8Units(env[name]);
    return env;
  }

  // The settings of a video of a run played with these: what the run itself does not set,
  // without the outputs.
  function videoEnvironment() {
    const env = environment({}, true);
    for (const name of outputs) delete env['ZAPNIK_' + name.toUpperCase()];
    return env;
  }

  // The address of these settings, as one would share it: without the outputs and what is no
  // parameter of the page, with the number of bugs chosen.
  function address() {
    const kept = new URLSearchParams();
    params.forEach((value, name) => {
      if (names.includes(name) && !outputs.includes(name) && name !== 'video') kept.append(name, value);
    });
    const query = kept.toString();
    return location.origin + location.pathname + (query ? '?' + query : '');
  }

  // The HTML that shows the page with these settings (and the fragment's run) inside another.
  function embedCode(fragment = '') {
    const shown = new URL(address());
    shown.searchParams.set('embed', '1');
    const src = (shown.href + fragment).replace(/&/g, '&amp;').replace(/"/g, '&quot;');
    return `<iframe src="${src}" width="640" height="480" title="Zapnik" allow="fullscreen; autoplay" style="border: 0"></iframe>`;
  }

  // The bugs chooser: the address's number, or the game's own when the address has none. A
  // choice goes into the address, for the runs that follow and a reload.
  const bugsControl = document.getElementById('bugs');
  bugsControl.value = /^[1-9]$/.test(params.get('bugs') || '') ? params.get('bugs') : '';
  let onBugs = () => {};
  bugsControl.addEventListener('change', () => {
    if (bugsControl.value) params.set('bugs', bugsControl.value);
    else params.delete('bugs');
    const query = params.toString();
    history.replaceState(history.state, '', location.pathname + (query ? '?' + query : '') + location.hash);
    onBugs();
  });

  const switchedOn = (value) => value === undefined || ['on', '1', 'yes'].includes(value);
  let runVolume = 50;  // what the running program synthesises at
  let soundOn = true;
  let onChange = () => {};

  // A run starts with these settings: the controls show them.
  function started(env) {
    const volume = Number(env.ZAPNIK_VOLUME ?? 50);
    runVolume = Number.isInteger(volume) && volume >= 0 && volume <= 100 ? volume : 50;
    volumeControl.value = String(runVolume);
    soundOn = switchedOn(env.ZAPNIK_SOUND);
    showSound();
    onChange();
  }

  function showSound() {
    soundButton.textContent = soundOn ? 'Sound on' : 'Sound off';
    soundButton.setAttribute('aria-pressed', String(soundOn));
  }

  // The control's level against the run's: a run made silent is heard again from the next.
  function gain() {
    if (!soundOn || runVolume === 0) return 0;
    return Number(volumeControl.value) / runVolume;
  }

  volumeControl.addEventListener('input', () => {
    store('volume', volumeControl.value);
    onChange();
  });
  soundButton.addEventListener('click', () => {
    soundOn = !soundOn;
    store('sound', soundOn ? 'on' : 'off');
    showSound();
    onChange();
  });

  // The look the canvas draws in; one the player chose is kept. Between runs the button
  // chooses the next run's.
  const looks = ['sharp', 'crt', 'crt-green', 'crt-amber'];
  const lookButton = document.getElementById('look');
  let lookShown = 'sharp';
  function look(name, changed) {
    lookShown = name;
    lookButton.textContent = 'Look: ' + name;
    if (changed) store('look', name);
  }
  function nextLook() {
    look(looks[(looks.indexOf(lookShown) + 1) % looks.length], true);
  }

  return {
    get bugs() { return params.get('bugs'); },
    look,
    nextLook,
    names,
    unknown,
    outputNames: outputs.map((name) => params.get(name)).filter((name) => name),
    recordName: params.get('record'),
    environment,
    videoEnvironment,
    videoName: params.get('video'),
    address,
    embedCode,
    embedded: document.documentElement.classList.contains('embed'),
    started,
    gain,
    onGainChange: (f) => { onChange = f; },
    onBugsChange: (f) => { onBugs = f; },
  };
})();
