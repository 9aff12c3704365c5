// SPDX-License-Identifier: GPL-2.0-or-later
// WAV files in and out of the effects' form.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/sfx.h"

namespace tool {

namespace {

// Reads from the last byte down to the first, so the bytes 44 AC 00 00 give 44100 on a host of
// either byte order. The cast to uint8_t keeps a byte of 0x80 or more from spreading its sign. The
// caller must have made sure that four bytes are there.
uint32_t get_u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
uint16_t get_u16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
void put_u32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_u16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}

}  // namespace

// Finds the chunks first and converts afterwards, so fmt and data may come in either order. A
// failure before the conversion leaves *out as it was; a sound found too long has already cleared
// it.
bool wav_read(const std::string& bytes, const std::string& file, sound8* out, tool_error* err) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return fail(err, file, 0, "not a WAV file (no RIFF/WAVE header)");
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const char* data = nullptr;
    size_t data_size = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = get_u32(bytes, at + 4);
        // The loop's condition keeps at + 8 within the file, so the subtraction cannot wrap,
        // whatever size the chunk claims.
        if (size > bytes.size() - at - 8) return fail(err, file, 0, "the '" + id + "' chunk runs past the file's end");
        if (id == "fmt ") {
            if (size < 16) return fail(err, file, 0, "the fmt chunk is too short");
            format = get_u16(bytes, at + 8);
            channels = get_u16(bytes, at + 10);
            rate = get_u32(bytes, at + 12);
            bits = get_u16(bytes, at + 22);
        } else if (id == "data") {
            data = bytes.data() + at + 8;
            data_size = size;
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14, and its pad byte is
        // not part of its size.
        at += 8 + size + (size & 1);
    }
    if (!rate || !data) return fail(err, file, 0, "no fmt or no data chunk");
    if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate < 1000) {
        return fail(err, file, 0, "takes plain PCM, 8 or 16 bit, mono or stereo");
    }
    // One sample of every channel: 16 bit stereo gives 2 * 16 / 8 = 4 bytes. The division below
    // drops an incomplete frame at the end.
    const size_t frame = channels * bits / 8u;
    const size_t frames = data_size / frame;
    if (!frames) return fail(err, file, 0, "the data chunk holds no samples");
    *out = sound8{};
    if (bits == 8 && channels == 1 && rate == SFX_RATE) {
        // Already the game's form: taken byte for byte.
        out->samples.assign(data, data + frames);
    } else {
        std::vector<double> in(frames);
        for (size_t i = 0; i < frames; ++i) {
            double sum = 0;
            for (uint16_t c = 0; c < channels; ++c) {
                const char* p = data + i * frame + c * (bits / 8u);
                if (bits == 8) {
                    // 8 bit samples are unsigned around 128. Byte 255 gives 1.0 and byte 0
                    // slightly less than -1, which the clamp below catches.
                    sum += (static_cast<uint8_t>(*p) - 128) / 127.0;
                } else {
                    int16_t v;
                    std::memcpy(&v, p, 2);  // little-endian like the file
                    sum += v / 32767.0;
                }
            }
            in[i] = sum / channels;
        }
        // Linear resampling to the game's rate.
        const size_t n = std::max<size_t>(1, static_cast<size_t>(double(frames) * SFX_RATE / rate));
        // Refused before the buffer is made, at more than 4194304 samples.
        if (n > (1u << 22)) return fail(err, file, 0, "longer than the archive takes");
        out->samples.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double pos = double(i) * rate / SFX_RATE;
            const size_t k = static_cast<size_t>(pos);
            const double u = pos - k;
            // The last input sample has no right neighbour, so both indices stop at frames - 1 and
            // the end holds its value.
            const double v = in[std::min(k, frames - 1)] * (1 - u) + in[std::min(k + 1, frames - 1)] * u;
            out->samples[i] = static_cast<uint8_t>(128 + std::lround(std::max(-1.0, std::min(1.0, v)) * 127));
        }
    }
    // Unless it already ends quietly at the zero level, down to it over the
    // last few milliseconds.
    std::vector<uint8_t>& x = out->samples;
    // 1/200 of a second, but at most a quarter of the sound, so a very short one is not faded
    // whole.
    const size_t n = x.size(), fade = std::min<size_t>(n / 4, SFX_RATE / 200);
    bool quiet = x.back() == 128;
    for (size_t i = n >= 4 ? n - 4 : 0; i < n; ++i) quiet = quiet && std::abs(x[i] - 128) <= 4;
    if (!quiet) {
        for (size_t i = 0; i < fade; ++i) {
            // Half a cosine: the gain starts just under 1 and reaches 0 at i = fade - 1.
            const double g = 0.5 + 0.5 * std::cos(3.14159265358979 * double(i + 1) / fade);
            x[n - fade + i] = static_cast<uint8_t>(128 + std::lround((x[n - fade + i] - 128) * g));
        }
        // With fewer than 4 samples fade is 0 and the loop does nothing, so this line alone brings
        // the end to the zero level.
        x[n - 1] = 128;
    }
    return true;
}

std::string wav_write(const std::vector<uint8_t>& samples, uint32_t rate) {
    std::string b = "RIFF";
    // 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data header (8). Five samples give 36 + 5 +
    // 1 = 42: the pad byte counts here but not in the data chunk's own size.
    put_u32(b, static_cast<uint32_t>(36 + samples.size() + (samples.size() & 1)));
    b += "WAVEfmt ";
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, 1);  // mono
    put_u32(b, rate);
    put_u32(b, rate);  // bytes per second
    put_u16(b, 1);     // block alignment
    put_u16(b, 8);
    b += "data";
    put_u32(b, static_cast<uint32_t>(samples.size()));
    b.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    if (samples.size() & 1) b += '\0';
    return b;
}

}  // namespace tool
