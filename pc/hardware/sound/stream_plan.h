// How a sound output that keeps a stream open on its sound server only while the speaker
// sounds runs it: when it opens a stream and closes it, how far behind the clock it writes
// and how much it keeps in hand, and when it tries a server that went away again. The
// speaker is silent nearly all the time (a chirp of blips when a bug is fried, the beep at
// the end), so with no stream open neither the program nor the server has anything to do.
// A pure model: the output tells it what happened, and when, and does what it answers.
#pragma once

#include <cstdint>

namespace pc {

// Every wake-up of the output's thread, of the server and of its sink costs the machine
// more than the samples do, so they come 10 ms apart while a stream is open; a tone then
// leaves for the server about 26 ms after its call.
struct StreamTiming {
    // A stream is written this often while it is open.
    uint64_t chunk_ns = 10'000'000;
    // The server plays this much at a time; the stream holds it besides a chunk.
    uint64_t server_block_ns = 10'000'000;
    // How late a write may come without the server running dry.
    uint64_t slack_ns = 3'000'000;
    // How late a transition may reach the output after its own time (a delay that ends late
    // still puts its transition at its due time), on top of the reach of an edge.
    uint64_t transition_late_ns = 2'000'000;
    // Silence after the last tone before its stream closes: more than the gaps between the
    // blips of a fried bug's chirps (10 and 20 ms), so that they have one stream.
    uint64_t linger_ns = 40'000'000;
    // A server that went away is tried again at a tone, at most this often.
    uint64_t retry_ns = 250'000'000;
};

class StreamPlan {
public:
    // What the output is to do.
    enum class Step { nothing, connect, open_stream };

    explicit StreamPlan(const StreamTiming& timing = {}) : timing_(timing) {}

    const StreamTiming& timing() const { return timing_; }
    // Samples are written up to this long before now: an edge's reach and a late transition.
    uint64_t margin_ns() const;
    // A stream starts this long behind the clock: from a transition to its sound leaving for
    // the server. Its first write holds lag - margin of samples, which the server waits for
    // before it plays (so it never runs dry while a later chunk is on its way).
    uint64_t lag_ns() const;
    uint64_t cushion_ns() const { return lag_ns() - margin_ns(); }

    // The connection is there (the output starts connected, or comes back).
    Step connected();
    // The connection failed or was lost. True when this is news: it was connected until now,
    // so the output says so once.
    bool disconnected();
    // A tone starts at now_ns.
    Step tone(uint64_t now_ns);
    // The stream the output opened can be written now.
    void stream_ready() { stream_ = StreamState::open; }
    // The stream went away by itself (the server refused or dropped it).
    void stream_lost() { stream_ = StreamState::none; }
    // After a write that took the stream to position_ns (the machine time its next sample
    // stands for), with the speaker silent from there on since silent_since_ns (UINT64_MAX
    // while it sounds or a transition waits), and the machine's clock held or not: true when
    // the stream is to close now. A hold in silence closes it at once (the stream stands
    // still meanwhile); a hold in a tone keeps it for the rest of the tone.
    bool close_after_write(uint64_t position_ns, uint64_t silent_since_ns, bool held = false);

    bool stream_open() const { return stream_ == StreamState::open; }
    bool stream_wanted() const { return stream_ != StreamState::none; }

private:
    enum class ServerState { connected, connecting, lost };
    enum class StreamState { none, opening, open };

    StreamTiming timing_;
    ServerState server_ = ServerState::connecting;
    StreamState stream_ = StreamState::none;
    bool tone_waits_ = false;  // a tone came while there was no connection
    bool tried_ = false;       // a connection was tried since the server was lost
    uint64_t last_try_ns_ = 0;
};

}  // namespace pc
