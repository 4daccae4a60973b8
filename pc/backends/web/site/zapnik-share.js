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

  // The largest run the program reads (its recorded-run files' limit): a link's run is
  // inflated no further.
  const maxRunBytes = 16 << 20;
  // Deflate makes at most about 1032 bytes of one: the input goes in in pieces this small,
  // so that inflating stops within a megabyte of the limit, however much the link holds.
  const inflatePiece = 1024;

  const unreadable = (why) => new Error('This link\'s run cannot be read: ' + why);
  const copyAgain = ' Copy the whole link again.';

  function fromBase64url(text) {
    const bad = unreadable('the text after #run= is not base64url (letters, digits, - and _).' + copyAgain);
    if (!/^[A-Za-z0-9_-]*={0,2}$/.test(text)) throw bad;
    try {
      const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
      return Uint8Array.from(binary, (c) => c.charCodeAt(0));
    } catch (e) {
      throw bad;  // a length that no base64 has
    }
  }

  // The bytes inflated, up to the size of a recorded run.
  async function inflate(bytes) {
    let at = 0;
    const input = new ReadableStream({
      pull(controller) {
        if (at >= bytes.length) return controller.close();
        controller.enqueue(bytes.slice(at, at + inflatePiece));
        at += inflatePiece;
      },
    }, { highWaterMark: 0 });
    const reader = input.pipeThrough(new DecompressionStream('deflate')).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw unreadable('it is not deflate data, or it was cut short.' + copyAgain);
      }
      if (part.done) break;
      length += part.value.length;
      if (length > maxRunBytes) {
        reader.cancel().catch(() => {});
        throw unreadable(`it inflates to more than a recorded run can be (${maxRunBytes >> 20} MiB).`);
      }
      parts.push(part.value);
    }
    const whole = new Uint8Array(length);
    let to = 0;
    for (const part of parts) {
      whole.set(part, to);
      to += part.length;
    }
    return whole;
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
    const bytes = await inflate(fromBase64url(found[1]));
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
      throw unreadable('it is not text.' + copyAgain);
    }
  }

  return { maxChars, fragmentOf, takeFragment };
})();
