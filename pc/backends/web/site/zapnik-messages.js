// The page's one way of telling the visitor that something went wrong: every message (the
// program's standard error, a link whose run cannot be read, a file that did not load, an
// error no other part of the page caught) goes through say(), which shows it in #messages
// in the page's own words: the program names its settings as its environment variables
// (ZAPNIK_FPS) and sends people to its --help, where the page has address parameters
// (fps=) and its list of them, Settings, under the screen.
'use strict';

window.ZapnikMessages = (function () {
  const box = document.getElementById('messages');
  const said = new Set();

  // The files the page replays runs from (a link's, a video's), and what it calls them.
  const sharedRunFile = '/shared-run.txt';
  const videoRunFile = '/video-run.txt';
  const runFiles = [[sharedRunFile, 'the link\'s run'], [videoRunFile, 'the video\'s run']];

  const helpHint = '(Settings, under the screen, lists the address\'s settings)';

  function pageWords(text) {
    for (const [file, name] of runFiles) {
      text = text.split(`ZAPNIK_REPLAY: cannot read '${file}'`).join(name + ' cannot be read')
                 .split(`ZAPNIK_REPLAY: ${file}`).join(name);
    }
    return text
      .replace(/\bZAPNIK_([A-Z0-9_]+)/g, (_, name) => name.toLowerCase() + '=')
      .replace(/ \(zapnik --help lists the (options|settings)\)/g, ' ' + helpHint);
  }

  // Shows text (one or more lines) once; the same message again adds nothing.
  function say(text) {
    const shown = pageWords(String(text)).replace(/\n+$/, '');
    if (!shown || said.has(shown)) return;
    said.add(shown);
    box.append(shown + '\n');
  }

  // A new run starts with no messages.
  function clear() {
    box.textContent = '';
    said.clear();
  }

  // Whether the program's files have arrived and it runs; before that, an error is most
  // likely a file that did not come, which the page then looks for, to say which.
  let started = false;
  let loadFailed = false;
  const programFiles = ['zapnik.js', 'zapnik.wasm', 'zapnik.data'];
  async function notLoaded(what) {
    if (loadFailed) return;
    loadFailed = true;
    const missing = [];
    for (const file of programFiles) {
      try {
        const answer = await fetch(file, { method: 'HEAD', cache: 'no-store' });
        if (!answer.ok) missing.push(`${file} did not come (HTTP ${answer.status})`);
      } catch (e) {
        missing.push(`${file} did not come (no answer: is the network down?)`);
      }
    }
    say(missing.length
      ? `The game did not load: ${missing.join(', ')}. Reload the page; if that does not help, the server lacks the file.`
      : `The game did not load (${what}). Reload the page.`);
  }
  function unexpected(what) {
    if (!started) notLoaded(what);
    else say('The page met an error it cannot go past; reload the page to play again.\n(' + what + ')');
  }
  // Only the site's own scripts' errors: another's (an extension's, say) are not the page's.
  window.addEventListener('error', (e) => {
    if (!e.filename || !e.filename.startsWith(location.origin)) return;
    unexpected(e.message || String(e.error));
  });
  window.addEventListener('unhandledrejection', (e) => unexpected(e.reason && e.reason.message ? e.reason.message : String(e.reason)));

  // Browsers let a page opened as a file load no program beside it.
  const fromFile = location.protocol === 'file:';
  if (fromFile) {
    say('This page must be served by a web server: a browser runs no program in a page opened as a file.\n' +
        'From the source tree, scripts/web serve builds the page and serves it on http://127.0.0.1:8000/. ' +
        'Or serve this folder with any static web server, for example: python3 -m http.server --directory FOLDER 8000, ' +
        'then open http://127.0.0.1:8000/.');
  }

  return {
    say, clear, pageWords, helpHint, unexpected, sharedRunFile, videoRunFile, fromFile,
    get started() { return started; },
    set started(on) { started = on; },
  };
})();
