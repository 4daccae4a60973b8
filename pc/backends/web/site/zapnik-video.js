// The page's videos (Save video, ?video=NAME.webm): a run replayed from its recording on the
// virtual clock, in a program of its own that shows nothing, faster than real time. It hands
// over each frame of the game's frame rate at 1280 x 960, as the window shows it in its sharp
// look (page_video.h), and the speaker's samples, which WebCodecs encode (VP9 and Opus) and
// webm-muxer (webm-muxer.js, loaded with this file) puts into a WebM file.
'use strict';

window.ZapnikVideo = (function () {
  const sampleRate = 48000;
  // Each frame at one quality (quantizer 0-63): a run's few colours and large still areas
  // cost little at it, and every frame, the first too, keeps the picture's sharp edges.
  const videoConfig = (fps) => ({ codec: 'vp09.00.40.08', width: 1280, height: 960, framerate: fps, bitrateMode: 'quantizer' });
  const quantizer = 12;
  const audioConfig = { codec: 'opus', sampleRate, numberOfChannels: 1, bitrate: 96000 };
  // As the machine's video makes the pictures' colours (pc/formats/video/video_picture.h).
  const colorSpace = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };
  const keyFrameSeconds = 2;

  // Why this browser makes no videos, or null when it does.
  async function missing() {
    if (typeof VideoEncoder !== 'function' || typeof AudioEncoder !== 'function' || typeof VideoFrame !== 'function')
      return 'this browser has no WebCodecs';
    try {
      if (!(await VideoEncoder.isConfigSupported(videoConfig(60))).supported) return 'this browser encodes no VP9';
      if (!(await AudioEncoder.isConfigSupported(audioConfig)).supported) return 'this browser encodes no Opus';
    } catch (e) {
      return 'this browser\'s WebCodecs refuse: ' + e.message;
    }
    return null;
  }

  // The video of a recorded run (its text), played with the settings in environment (the
  // program's variables), the player's pictures put in by install(FS). progress(fraction)
  // follows it; say(text) takes what the program says. Resolves to the WebM file as a Blob.
  function make({ runText, environment, install, progress, say }) {
    return new Promise((resolve, reject) => {
      const fps = Number(environment.ZAPNIK_FPS) > 0 ? Number(environment.ZAPNIK_FPS) : 60;
      const endPoll = Number((/^end (\d+)/m.exec(runText) || [0, 0])[1]);
      const time = (frame) => Math.round(frame * 1e6 / fps);  // in microseconds
      let failed = null;
      const fail = (e) => { if (!failed) failed = e instanceof Error ? e : new Error(String(e)); };

      const muxer = new window.WebMMuxer.Muxer({
        target: new window.WebMMuxer.ArrayBufferTarget(),
        video: { codec: 'V_VP9', width: 1280, height: 960, frameRate: fps },
        audio: { codec: 'A_OPUS', numberOfChannels: 1, sampleRate },
      });
      const videoEncoder = new VideoEncoder({ output: (chunk, meta) => muxer.addVideoChunk(chunk, meta), error: fail });
      videoEncoder.configure(videoConfig(fps));
      const audioEncoder = new AudioEncoder({ output: (chunk, meta) => muxer.addAudioChunk(chunk, meta), error: fail });
      audioEncoder.configure(audioConfig);

      let frames = 0;   // handed to the encoder
      let samples = 0;
      const video = {
        frames(planes, width, height, count) {
          if (count > 0 && !failed) {
            const picture = new VideoFrame(planes, { format: 'I420', codedWidth: width, codedHeight: height, timestamp: time(frames),
                                                     duration: time(frames + 1) - time(frames), colorSpace });
            for (let i = 0; i < count; i++, frames++) {
              const frame = i === 0 ? picture : new VideoFrame(picture, { timestamp: time(frames), duration: time(frames + 1) - time(frames) });
              videoEncoder.encode(frame, { keyFrame: frames % (keyFrameSeconds * fps) === 0, vp9: { quantizer } });
              if (i > 0) frame.close();
            }
            picture.close();
          }
          return videoEncoder.encodeQueueSize;
        },
        sound(part) {
          if (failed) return;
          const data = new AudioData({ format: 's16', sampleRate, numberOfFrames: part.length, numberOfChannels: 1,
                                       timestamp: Math.round(samples * 1e6 / sampleRate), data: part });
          audioEncoder.encode(data);
          data.close();
          samples += part.length;
        },
        end() {},
      };

      // The program's turns: at once, unless the encoder holds frames enough, then as it takes them.
      const channel = new MessageChannel();
      let woken = null;
      channel.port1.onmessage = () => { const f = woken; woken = null; if (f) f(); };
      const soon = (f) => { woken = f; channel.port2.postMessage(0); };
      function wait(ms, precise, wake) {
        if (endPoll > 0) progress(Math.min(1, module._page_frames() / endPoll));
        const step = () => {
          if (videoEncoder.encodeQueueSize > 8 && !failed) videoEncoder.addEventListener('dequeue', step, { once: true });
          else soon(() => { try { wake(); } catch (e) { if (!(e && e.name === 'ExitStatus')) fail(e); } });
        };
        step();
      }

      const page = {
        canvasSize: () => [1, 1], show: () => {}, output: () => {}, nextInput: () => null, wait, audioFrame: () => -1,
        audioPush: () => {}, held: () => {}, look: () => {}, hidden: () => false, words: window.ZapnikMessages.pageWords, video,
      };
      const runFile = window.ZapnikMessages.videoRunFile;
      const module = {
        arguments: [],
        page,
        preRun: [(m) => { Object.assign(m.ENV, environment, { ZAPNIK_REPLAY: runFile, ZAPNIK_CLOCK: 'virtual' }); }],
        onRuntimeInitialized: () => {
          install(module.FS);
          module.FS.writeFile(runFile, runText);
        },
        print: () => {},
        printErr: (text) => say(text),
        onExit: async (status) => {
          try {
            if (status !== 0) throw new Error(`the run did not replay as it was recorded (status ${status})`);
            await videoEncoder.flush();
            await audioEncoder.flush();
            if (failed) throw failed;
            muxer.finalize();
            progress(1);
            resolve(new Blob([muxer.target.buffer], { type: 'video/webm' }));
          } catch (e) {
            reject(failed || e);
          } finally {
            if (videoEncoder.state !== 'closed') videoEncoder.close();
            if (audioEncoder.state !== 'closed') audioEncoder.close();
          }
        },
        onAbort: (what) => reject(new Error('the program stopped: ' + what)),
      };
      window.createZapnik(module).catch(reject);
    });
  }

  return { missing, make };
})();
