// The page's videos, decoded with Debian's ffprobe and ffmpeg: VP9 and Opus in WebM, 1280 x
// 960 at the run's frame rate, as long as the run; chosen frames against the native program's
// snapshot of the same moment of the same run and against its video of the same run (the
// native program's --video, which ZAPNIK_NATIVE must be able to make), the sound's chirps
// against its WAV; made for ?video= and by Save video for a shared run; and what a browser
// without WebCodecs is told.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import { decodeIndexedPng, decodeRgbPng, findTones, wavSamples } from './files.mjs';
import { check, downloaded, ended, env, figure, query, runNative, test, workDir } from './harness.mjs';

const fps = 60;
const periodNs = Math.floor(1e9 / fps);  // the virtual clock's frame, as the machine paces it
const frameTimeNs = (k) => Math.floor(k / fps) * 1e9 + Math.floor((k % fps) * 1e9 / fps);
const runFragment = (text) => '#run=' + deflateSync(text.split('\n').filter((line) => !line.startsWith('#')).join('\n')).toString('base64url');

// The machine time at which each key poll of a run on the virtual clock starts (its frame's
// picture shows from then), from the run's trace: each poll paces a frame, each delay its ms.
function pollTimes(trace) {
  const starts = [null];  // polls count from 1
  let ns = 0;
  let delayed = false;  // a delay since the poll before
  const calm = [false];  // no delay between this poll and the one before
  for (const line of trace.split('\n')) {
    if (line.startsWith('kbhit')) {
      starts.push(ns);
      calm.push(!delayed);
      delayed = false;
      ns += periodNs;
    } else if (line.startsWith('delay ')) {
      ns += Number(line.slice(6)) * 1e6;
      delayed = true;
    }
  }
  return { starts, calm };
}

function ffprobe(file) {
  const probe = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
    'stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels,color_space,color_range', '-of', 'json', file]);
  check(probe.status === 0, 'ffprobe failed: ' + probe.stderr);
  const streams = JSON.parse(probe.stdout).streams;
  return { video: streams.filter((s) => s.codec_type === 'video'), audio: streams.filter((s) => s.codec_type === 'audio') };
}

// Frames of the video (0-based), decoded to RGB as the file's colour space says (BT.709, studio range).
function decodeFrames(file, frames) {
  const select = frames.map((k) => `eq(n\\,${k})`).join('+');
  const decoded = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-an', '-vf',
    `select='${select}',scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=neighbor+accurate_rnd+full_chroma_int`,
    '-vsync', '0', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 64 << 20 });
  check(decoded.status === 0, 'ffmpeg failed: ' + decoded.stderr);
  const size = 1280 * 960 * 3;
  check(decoded.stdout.length === size * frames.length, `ffmpeg gave ${decoded.stdout.length / size} of ${frames.length} frames`);
  return frames.map((_, i) => decoded.stdout.subarray(i * size, (i + 1) * size));
}

// The video's sound as 16-bit samples at 48 kHz.
function decodeSound(file) {
  const decoded = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-vn', '-f', 's16le', '-ac', '1', '-ar', '48000', '-'], { maxBuffer: 64 << 20 });
  check(decoded.status === 0, 'ffmpeg failed: ' + decoded.stderr);
  return decoded.stdout;
}

// An RGB picture as a video of it can hold it: Y'CbCr of BT.709 in the studio range, the
// colour (Cb, Cr) of each 2 x 2 pixels their mean (4:2:0), and back to RGB.
function as420(rgb, width, height) {
  const kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
  const luma = new Float64Array(width * height), cb = new Float64Array(width * height), cr = new Float64Array(width * height);
  for (let i = 0; i < width * height; i++) {
    const [r, g, b] = [rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]];
    const y = (kr * r + kg * g + kb * b) / 255;
    luma[i] = Math.round(16 + 219 * y);
    cb[i] = 128 + 224 * (b / 255 - y) / (2 * (1 - kb));
    cr[i] = 128 + 224 * (r / 255 - y) / (2 * (1 - kr));
  }
  const out = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = y * width + x, at = (y & ~1) * width + (x & ~1);
      const mean = (c) => Math.round((c[at] + c[at + 1] + c[at + width] + c[at + width + 1]) / 4);
      const yy = (luma[i] - 16) / 219, pb = (mean(cb) - 128) / 224, pr = (mean(cr) - 128) / 224;
      const r = (yy + 2 * (1 - kr) * pr) * 255, b = (yy + 2 * (1 - kb) * pb) * 255;
      const g = (yy * 255 - kr * r - kb * b) / kg;
      [r, g, b].forEach((v, k) => { out[i * 3 + k] = Math.max(0, Math.min(255, Math.round(v))); });
    }
  return out;
}

// PSNR in dB of an RGB frame of 1280 x 960 against a 640 x 480 snapshot, each pixel twice its size.
function psnr(rgb, snapshot) {
  let squares = 0;
  for (let y = 0; y < 960; y++)
    for (let x = 0; x < 1280; x++) {
      const c = snapshot.palette[snapshot.pixels[(y >> 1) * 640 + (x >> 1)]];
      for (let k = 0; k < 3; k++) squares += (rgb[(y * 1280 + x) * 3 + k] - c[k]) ** 2;
    }
  const mse = squares / (1280 * 960 * 3);
  return mse === 0 ? Infinity : 10 * Math.log10(255 * 255 / mse);
}

export async function run() {
  const dir = workDir('video');
  const settings = { clock: 'virtual', time: 7, keys: '0:32 600:113' };
  const native = runNative({ ...settings, trace: path.join(dir, 'run.trace'), wav: path.join(dir, 'run.wav'),
                              record: path.join(dir, 'run.txt'), video: path.join(dir, 'native.webm') });
  check(native.status === 0, 'the native run failed: ' + native.stderr);
  const { starts, calm } = pollTimes(fs.readFileSync(path.join(dir, 'run.trace'), 'utf8'));
  const wav = wavSamples(fs.readFileSync(path.join(dir, 'run.wav'))).data;

  let firstVideo = null;
  await test('?video=NAME.webm: VP9 and Opus in WebM, 1280 x 960 at the run\'s 60 frames a second, as long as the run; chosen frames are the native snapshots of their moments and the native program\'s video\'s (PSNR 40 dB or more); the chirps where the native WAV has them', async (page, downloads) => {
    const started = Date.now();
    await page.goto(env.base + query({ ...settings, video: 'run.webm' }));
    const file = path.join(dir, 'run.webm');
    fs.writeFileSync(file, (await downloaded(downloads, ['run.webm'], 0, 120000))['run.webm']);
    const seconds = (await page.evaluate(() => window.zapnikStats.videoMs)) / 1000;
    const listed = await page.$$eval('#downloads a', (links) => links.map((a) => a.download));
    check(listed.includes('run.webm'), 'the video is not listed: ' + listed.join(', '));

    const { video, audio } = ffprobe(file);
    check(video.length === 1 && audio.length === 1, `${video.length} video and ${audio.length} sound streams`);
    const [v] = video, [a] = audio;
    check(v.codec_name === 'vp9' && v.width === 1280 && v.height === 960 && v.r_frame_rate === '60/1',
          `the video stream: ${v.codec_name} ${v.width} x ${v.height} at ${v.r_frame_rate}`);
    check(v.color_space === 'bt709' && v.color_range === 'tv', `the video is marked ${v.color_space}, ${v.color_range}`);
    check(a.codec_name === 'opus' && a.sample_rate === '48000' && a.channels === 1, `the sound stream: ${a.codec_name} ${a.sample_rate} Hz, ${a.channels} channels`);
    // The run ends where its sound does (the native WAV's length, less the last edge's reach):
    // one frame for each tick before that, and the last picture in one more at most.
    const endNs = (wav.length / 2 - 25) / 48000 * 1e9;
    let ticks = 0;
    while (frameTimeNs(ticks) < endNs) ticks++;
    const frames = Number(v.nb_read_frames);
    check(frames === ticks || frames === ticks + 1, `${frames} frames in the video, ${ticks} ticks in the run`);
    figure(`the page's video of a ${(frames / fps).toFixed(1)}-second run: ${(fs.statSync(file).size / 1024).toFixed(0)} KiB, ` +
           `made in ${seconds.toFixed(2)} s (${(frames / fps / seconds).toFixed(1)}x real time; ${((Date.now() - started) / 1000).toFixed(1)} s with the run and the download)`);

    // Frames of polls with no delay before them, early, amid the play and the last: each is the
    // picture drawn before that poll, which the native program's snapshot of a run that ends
    // at that poll shows.
    const polls = [2, 150, 420, 599].map((p) => { while (!calm[p] || !calm[p + 1]) p++; return p; });
    const chosen = polls.map((p) => {
      let k = 0;
      while (frameTimeNs(k) < starts[p]) k++;
      check(frameTimeNs(k) < starts[p + 1], `no frame shows poll ${p}`);
      return k;
    });
    const decoded = decodeFrames(file, chosen);
    const results = [];
    for (const [i, p] of polls.entries()) {
      check(runNative({ ...settings, keys: `0:32 ${p}:113`, snapshot: path.join(dir, `poll-${p}.png`) }).status === 0, 'the native run failed');
      const snapshot = decodeIndexedPng(fs.readFileSync(path.join(dir, `poll-${p}.png`)));
      const db = psnr(decoded[i], snapshot);
      results.push(`poll ${p} (frame ${chosen[i]}) ${db.toFixed(1)} dB`);
      check(db >= 40, `frame ${chosen[i]} against the snapshot of poll ${p}: ${db.toFixed(1)} dB`);
      // The frame before is of another picture: the one the video shows is of that moment.
      if (i > 0) {
        const [before] = decodeFrames(file, [chosen[i] - 25]);
        check(psnr(before, snapshot) < db, `frame ${chosen[i] - 25} is as like the snapshot of poll ${p} as frame ${chosen[i]}`);
      }
    }
    figure('the page\'s video against native snapshots: ' + results.join(', '));

    // The native program's video of the same run: as many frames, and the same pictures in
    // them (two VP9 encoders, so within PSNR): the chosen ones, another amid play and the
    // last, the score.
    const nativeFile = path.join(dir, 'native.webm');
    const nativeFrames = Number(ffprobe(nativeFile).video[0].nb_read_frames);
    check(nativeFrames === frames, `${frames} frames in the page's video, ${nativeFrames} in the native program's`);
    const compared = [...chosen, 400, frames - 1];
    const pageShows = decodeFrames(file, compared), nativeShows = decodeFrames(nativeFile, compared);
    const agree = compared.map((k, i) => {
      let squares = 0;
      for (let j = 0; j < pageShows[i].length; j++) squares += (pageShows[i][j] - nativeShows[i][j]) ** 2;
      return [k, squares === 0 ? Infinity : 10 * Math.log10(255 * 255 / (squares / pageShows[i].length))];
    });
    figure('the page\'s video against the native program\'s: ' + agree.map(([k, db]) => `frame ${k} ${db.toFixed(1)} dB`).join(', '));
    for (const [k, db] of agree) check(db >= 40, `frame ${k} of the page's video against the native program's: ${db.toFixed(1)} dB`);

    // The chirps: each blip of the native WAV, at the same sample within a frame.
    const ours = findTones(decodeSound(file)).filter(([s, e]) => e - s < 480);
    const theirs = findTones(wav).filter(([s, e]) => e - s < 480);
    check(theirs.length >= 24, `only ${theirs.length} blips in the native WAV`);
    check(ours.length === theirs.length, `${ours.length} blips in the video's sound, ${theirs.length} in the native WAV`);
    const offBy = Math.max(...ours.map(([s], i) => Math.abs(s - theirs[i][0])));
    figure(`the page's video's ${ours.length} blips: at most ${offBy} samples from the native WAV's`);
    check(offBy <= 800, `a blip ${offBy} samples from the native WAV's`);
    firstVideo = { frames };
  });

  await test('a 200-line mode\'s video is the screen as the window shows it at 1280 x 960, 4:3', async (page, downloads) => {
    const ega = { adapter: 'ega-200', clock: 'virtual', time: 7, keys: '0:32 120:113' };
    check(runNative({ ...ega, trace: path.join(dir, 'ega.trace') }).status === 0, 'the native run failed');
    const times = pollTimes(fs.readFileSync(path.join(dir, 'ega.trace'), 'utf8'));
    let p = 60;
    while (!times.calm[p] || !times.calm[p + 1]) p++;
    let k = 0;
    while (frameTimeNs(k) < times.starts[p]) k++;
    await page.goto(env.base + query({ ...ega, video: 'ega.webm' }));
    const file = path.join(dir, 'ega.webm');
    fs.writeFileSync(file, (await downloaded(downloads, ['ega.webm'], 0, 120000))['ega.webm']);
    const [frame] = decodeFrames(file, [k]);
    // The window's presenter, in the sharp look, at 1280 x 960.
    check(runNative({ ...ega, keys: `0:32 ${p}:113`, snapshot: path.join(dir, 'ega.png') }).status === 0, 'the native run failed');
    const shot = spawnSync(path.join(path.dirname(env.nativeProgram), 'zapnik_look_shot'),
                           [path.join(dir, 'ega.png'), 'sharp', '1280', '960', path.join(dir, 'ega-shown.png')]);
    check(shot.status === 0, 'look_shot failed: ' + shot.stderr);
    const shown = decodeRgbPng(fs.readFileSync(path.join(dir, 'ega-shown.png')));
    check(shown.width === 1280 && shown.height === 960, `the window shows it at ${shown.width} x ${shown.height}`);
    // 200 lines make 4.8 rows each: colour edges fall inside 2 x 2 blocks, which a video holds
    // one colour of; against the picture as it can hold it.
    const held = as420(shown.rgb, 1280, 960);
    let squares = 0;
    for (let i = 0; i < frame.length; i++) squares += (frame[i] - held[i]) ** 2;
    const db = 10 * Math.log10(255 * 255 / (squares / frame.length));
    figure(`the page's video of a 640 x 200 run, frame ${k} against the window's picture of poll ${p} in 4:2:0: ${db.toFixed(1)} dB`);
    check(db >= 40, `frame ${k} against the window's picture of poll ${p}: ${db.toFixed(1)} dB`);
  });

  await test('Save video for a shared run makes the same video; without WebCodecs the button says so', async (page, downloads) => {
    await page.goto(env.base + query({ clock: 'virtual' }) + runFragment(fs.readFileSync(path.join(dir, 'run.txt'), 'utf8')));
    await ended(page);
    await page.waitForFunction(() => document.getElementById('video').textContent === 'Save video');
    check(await page.isVisible('#video'), 'no Save video button after a shared run');
    await page.click('#video');
    await page.waitForFunction(() => !document.getElementById('video-line').hidden);
    const file = path.join(dir, 'shared.webm');
    fs.writeFileSync(file, (await downloaded(downloads, ['zapnik-run.webm'], 0, 120000))['zapnik-run.webm']);
    check((await page.textContent('#messages')) === '', 'the page said: ' + (await page.textContent('#messages')));
    const { video } = ffprobe(file);
    check(video.length === 1 && firstVideo && Number(video[0].nb_read_frames) === firstVideo.frames,
          `the shared run's video has ${video.length && video[0].nb_read_frames} frames, the run's own ${firstVideo && firstVideo.frames}`);
    const [frame] = decodeFrames(file, [400]);
    const [own] = decodeFrames(path.join(dir, 'run.webm'), [400]);
    let squares = 0;
    for (let i = 0; i < frame.length; i++) squares += (frame[i] - own[i]) ** 2;
    const db = squares === 0 ? Infinity : 10 * Math.log10(255 * 255 / (squares / frame.length));
    check(db >= 40, `frame 400 of the two videos: ${db.toFixed(1)} dB`);

    // A browser without WebCodecs.
    await page.addInitScript(() => { delete window.VideoEncoder; delete window.AudioEncoder; });
    await page.goto(env.base + query({ ...settings, video: 'none.webm' }));
    await ended(page);
    await page.waitForFunction(() => document.getElementById('video').textContent !== 'Save video');
    const label = await page.textContent('#video');
    check(label === 'Save video: this browser has no WebCodecs' && (await page.getAttribute('#video', 'aria-disabled')) === 'true',
          'without WebCodecs the button says ' + label);
    await page.waitForFunction(() => document.getElementById('messages').textContent !== '');
    check((await page.textContent('#messages')) === 'zapnik: no video: this browser has no WebCodecs.\n', 'the page said: ' + (await page.textContent('#messages')));
  });
}
