// The page's settings: the address's parameters (?fps=30 is ZAPNIK_FPS), then what the
// page's own controls chose and kept in the browser's local storage (look, volume, sound on
// or off), for each run of the program; and how loud the page plays what the run makes.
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

  // The settings of a new run: the address's first, then the stored choices.
  function environment() {
    const env = {};
    params.forEach((value, name) => {
      if (name !== 'bugs') env['ZAPNIK_' + name.toUpperCase()] = value;
    });
    for (const name of Object.keys(choices)) {
      const variable = 'ZAPNIK_' + name.toUpperCase();
      const value = stored(name);
      if (!(variable in env) && value !== null) env[variable] = value;
    }
    return env;
  }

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
    bugs: params.get('bugs'),
    look,
    nextLook,
    outputNames: ['snapshot', 'wav', 'trace', 'record'].map((name) => params.get(name)).filter((name) => name),
    environment,
    started,
    gain,
    onGainChange: (f) => { onChange = f; },
  };
})();
