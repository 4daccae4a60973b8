// The speaker's samples, played at the sample positions the program queued them for: a
// sample that comes too late is left out, a gap is silence, so the delay stays fixed.
class SpeakerQueue extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.port.onmessage = (e) => this.chunks.push(e.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      const at = currentFrame + i;
      while (this.chunks.length && this.chunks[0].first + this.chunks[0].samples.length <= at) this.chunks.shift();
      const c = this.chunks[0];
      out[i] = c && at >= c.first ? c.samples[at - c.first] / 32768 : 0;
    }
    return true;
  }
}
registerProcessor('zapnik-speaker', SpeakerQueue);
