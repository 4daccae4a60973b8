// The player's own pictures: the game's data files, or indexed PNG pictures, dropped on the
// page or chosen with a file button. The picture tool checks and converts them: the same
// program as zapnik-image (zapnik-image.js, loaded when the first picture comes), each
// call a fresh run of it, whose complaints are shown as it wrote them. Accepted data files
// are kept in the browser's local storage and put in place of the built-in ones at the
// start of each run.
'use strict';

window.ZapnikPictures = (function () {
  const $ = (id) => document.getElementById(id);
  const slots = [
    { file: 'znk.001', picture: 'backdrop.png', what: 'backdrop', input: $('picture-backdrop'), tool: ['--backdrop'] },
    { file: 'znk.002', picture: 'bug.png', what: 'bug', input: $('picture-bug'), tool: [] },
    { file: 'znk.003', picture: 'fried.png', what: 'fried bug', input: $('picture-fried'), tool: [] },
  ];
  const note = $('picture-note');
  const complaints = $('picture-messages');
  const kept = $('pictures-kept');
  const storageKey = (slot) => 'zapnik.picture.' + slot.file;
  let onChange = () => {};

  function storedBytes(slot) {
    try {
      const text = localStorage.getItem(storageKey(slot));
      return text === null ? null : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  }
  function keep(slot, bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    try {
      localStorage.setItem(storageKey(slot), btoa(text));
      return true;
    } catch (e) {
      return false;  // storage refused or full
    }
  }
  const anyKept = () => slots.some((slot) => storedBytes(slot) !== null);
  const showKept = () => { kept.hidden = !anyKept(); };

  // The run's file system gets the kept pictures in place of the built-in data files.
  function install(fs) {
    for (const slot of slots) {
      const bytes = storedBytes(slot);
      if (bytes) fs.writeFile('/' + slot.file, bytes);
    }
  }

  let toolLoading = null;
  function loadTool() {
    if (!toolLoading) {
      toolLoading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'zapnik-image.js';
        script.onload = () => resolve(window.createZapnikImage);
        script.onerror = () => { toolLoading = null; reject(new Error('the picture tool did not load')); };
        document.head.append(script);
      });
    }
    return toolLoading;
  }

  // Runs the tool once on the file, named as the player named it, in a folder of its own:
  // its exit status, all it wrote (standard output, where info gives its reasons, and
  // standard error, as they came) and the data file it made, if any.
  async function runTool(args, name, bytes) {
    const create = await loadTool();
    const said = [];
    const tool = await create({ print: (text) => said.push(text), printErr: (text) => said.push(text) });
    tool.FS.mkdir('/in');
    tool.FS.mkdir('/out');
    tool.FS.chdir('/in');
    tool.FS.writeFile(name, bytes);
    let status = 0;
    try {
      const returned = tool.callMain([...args, name, ...(args[0] === 'encode' ? ['/out/made'] : [])]);
      if (typeof returned === 'number') status = returned;
    } catch (e) {
      if (!e || e.name !== 'ExitStatus') throw e;
      status = e.status;
    }
    let made = null;
    try { made = tool.FS.readFile('/out/made'); } catch (e) { made = null; }
    return { status, said: said.join('\n'), made };
  }

  // A file for the slot; a data file is taken as it is once the tool can describe it, a PNG
  // picture is made into one.
  async function take(slot, file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name.replace(/[/\u0000]/g, '_') || 'picture';
    const png = bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;
    const result = await runTool(png ? ['encode', ...slot.tool] : ['info', ...slot.tool], name, bytes);
    const data = png ? result.made : bytes;
    if (result.status !== 0 || !data) {
      complaints.textContent = result.said || `zapnik-image: ${name}: not usable (status ${result.status}), and the tool said nothing`;
      note.textContent = `The ${slot.what} picture is not taken.`;
      return;
    }
    complaints.textContent = '';
    if (!keep(slot, data)) {
      note.textContent = `The ${slot.what} picture cannot be kept: the browser's storage refused it.`;
      return;
    }
    note.textContent = `The ${slot.what} picture is taken: the next run uses it.`;
    showKept();
    onChange();
  }

  // Which picture a file is: its name says (znk.002, bug.png), or else the button or the
  // part of the page it came through.
  function slotOf(file, through) {
    const name = file.name.toLowerCase();
    return slots.find((s) => name === s.file || name === s.picture) || through || null;
  }
  async function takeAll(files, through) {
    for (const file of files) {
      const slot = slotOf(file, through);
      if (!slot) {
        note.textContent = `Which picture is ${file.name}? Choose it with one of the buttons, or name it backdrop.png, bug.png or fried.png.`;
        continue;
      }
      try {
        await take(slot, file);
      } catch (e) {
        note.textContent = `The ${slot.what} picture is not taken: ${e.message}`;
      }
    }
  }

  for (const slot of slots) {
    slot.input.addEventListener('change', () => {
      const files = [...slot.input.files];
      slot.input.value = '';
      takeAll(files, slot);
    });
  }
  const area = $('pictures');
  document.addEventListener('dragover', (e) => {
    if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
    e.preventDefault();
    area.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) area.classList.remove('dropping'); });
  document.addEventListener('drop', (e) => {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    area.classList.remove('dropping');
    const label = e.target instanceof Element ? e.target.closest('label') : null;
    takeAll([...e.dataTransfer.files], slots.find((s) => label && label.contains(s.input)) || null);
  });

  $('reset-pictures').addEventListener('click', () => {
    const had = anyKept();
    for (const slot of slots) {
      try { localStorage.removeItem(storageKey(slot)); } catch (e) { /* nothing kept */ }
    }
    complaints.textContent = '';
    note.textContent = 'The built-in pictures are back from the next run.';
    showKept();
    if (had) onChange();
  });
  showKept();

  return { install, onChange: (f) => { onChange = f; } };
})();
