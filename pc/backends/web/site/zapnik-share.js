// A run as an address: the run the program recorded, without its comment lines, deflated
// and in base64url after #run=. Opening such an address replays the run; the page reads the
// fragment before the program starts and takes it out of the address.
'use strict';

window.ZapnikShare = (function () {
  // Longer fragments make addresses that some browsers and chat programs cut.
  const maxChars = 8192;

  async function through(bytes, transform) {
    const stream = new Blob([bytes]).stream().pipeThrough(transform);
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  // '#run=...' for the recorded run's text.
  async function fragmentOf(runText) {
    const kept = runText.split('\n').filter((line) => !line.startsWith('#')).join('\n');
    return '#run=' + base64url(await through(new TextEncoder().encode(kept), new CompressionStream('deflate')));
  }

  // The recorded run in this address's fragment, or null when it has none; the fragment
  // is taken out of the address either way.
  async function takeFragment() {
    const found = /^#run=(.*)$/.exec(location.hash);
    if (!found) return null;
    history.replaceState(history.state, '', location.pathname + location.search);
    const bytes = await through(fromBase64url(found[1]), new DecompressionStream('deflate'));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  }

  return { maxChars, fragmentOf, takeFragment };
})();
