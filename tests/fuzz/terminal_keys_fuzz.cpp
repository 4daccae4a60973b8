// Fuzz target: bytes typed at a terminal, and key scripts. The first byte picks the decoder's
// UTF-8 mode and how the rest is split into reads; the same bytes are then a key script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/formats/key_script.h"
#include "pc/machine/stdio/stdin_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool utf8 = data[0] & 1;
    const std::size_t chunk = 1 + (data[0] >> 1);  // bytes per read, 1 to 128
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    pc::KeyBuffer keys;
    std::string rest;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::string read = rest + bytes.substr(at, chunk);
        rest.clear();
        pc::decode_terminal_bytes(read, rest, keys, utf8);
        if (rest.size() > read.size()) std::abort();  // what is left over can only shrink
        while (keys.has_code()) keys.take_code();
    }

    std::string error;
    auto script = pc::KeyScript::parse(bytes, error);
    if (!script && error.empty()) std::abort();  // a refusal always says why
    if (script) {
        for (uint64_t call = 0; call < 64 && script->pending(); ++call) {
            script->deliver(call, keys);
            while (keys.has_code()) keys.take_code();
        }
    }
    return 0;
}
