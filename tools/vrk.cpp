// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/vrk.h"

namespace tool {

namespace {

uint32_t u32_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

vrk_instrument vrk_record_fields(const std::vector<uint8_t>& payload) {
    vrk_instrument f;
    if (payload.size() < VRK_RECORD) return f;
    const uint8_t* p = payload.data();
    f.length = u32_at(p);
    f.loop_start = u32_at(p + 4);
    f.loop_end = u32_at(p + 8);
    f.c_freq = static_cast<uint16_t>(p[16] | p[17] << 8);
    f.volume = p[32];
    return f;
}

std::string vrk_encode(const vrk_module& m) {
    // The length is given because a plain literal would end at the zero byte.
    std::string out("VRK\0", 4);
    for (const vrk_chunk& c : m.chunks) {
        out += static_cast<char>(c.tag);
        out += static_cast<char>(c.arg);
        out.append(c.payload.begin(), c.payload.end());
    }
    // The end header 0 0. A chunk with tag 0 and arg 0 in the list would read back as this end,
    // and what follows it as tail.
    out += std::string(2, '\0');
    out.append(m.tail.begin(), m.tail.end());
    return out;
}

bool vrk_decode(const std::string& bytes, const std::string& file, vrk_module* out,
                tool_error* err) {
    *out = vrk_module{};
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 4 || bytes.compare(0, 4, std::string("VRK\0", 4)) != 0) {
        return fail(err, file, 0, "not a module: it does not begin with \"VRK\" and a zero byte");
    }
    size_t at = 4;
    const auto short_by = [&](const std::string& what) {
        return fail(err, file, 0, "byte " + std::to_string(at) + ": the file ends inside " + what);
    };
    while (true) {
        if (at + 2 > n) return short_by("a chunk header (no end header 0 0)");
        vrk_chunk c;
        c.tag = b[at];
        c.arg = b[at + 1];
        const size_t start = at;
        at += 2;
        uint64_t payload = 0;
        switch (c.tag) {
        case 0:
            if (c.arg == 0) {
                out->tail.assign(b + at, b + n);
                return true;
            }
            break;
        case 'B':
        case 'S':
            break;
        case 'O':
            payload = c.arg;
            break;
        case 'I':
            if (at + VRK_RECORD > n) return short_by("an instrument record");
            // In 64 bits: a length near 4 GiB must not wrap to a short chunk.
            payload = uint64_t(VRK_RECORD) + u32_at(b + at);
            break;
        case 'P':
            if (at + 2 > n) return short_by("a pattern's size");
            payload = 2 + (b[at] | b[at + 1] << 8);
            break;
        default:
            return fail(err, file, 0, "byte " + std::to_string(start) + ": unknown chunk tag " +
                                          std::to_string(c.tag) + " (the game stops there)");
        }
        if (payload > n - at) {
            at = start;
            return short_by(std::string("the '") + char(c.tag) + "' chunk");
        }
        c.payload.assign(b + at, b + at + payload);
        at += payload;
        out->chunks.push_back(std::move(c));
    }
}

bool vrk_rows(const std::vector<uint8_t>& pattern, std::vector<std::vector<vrk_entry>>* rows) {
    rows->clear();
    size_t at = 0;
    const size_t n = pattern.size();
    while (rows->size() < VRK_ROWS) {
        std::vector<vrk_entry> row;
        while (true) {
            if (at >= n) return false;
            vrk_entry e;
            e.control = pattern[at++];
            // A zero control byte ends the row, so an entry for channel 0 needs at least one flag
            // or other bit set.
            if (!e.control) break;
            // Control 0xE1 is channel 1 with all three flags: 2 + 1 + 2 = 5 bytes must follow.
            const size_t need = (e.control & 32 ? 2 : 0) + (e.control & 64 ? 1 : 0) + (e.control & 128 ? 2 : 0);
            if (need > n - at) return false;
            if (e.control & 32) {
                e.note = pattern[at++];
                e.instrument = pattern[at++];
            }
            if (e.control & 64) e.volume = pattern[at++];
            if (e.control & 128) {
                e.effect = pattern[at++];
                e.param = pattern[at++];
            }
            row.push_back(e);
        }
        rows->push_back(std::move(row));
    }
    // Bytes left over after row 64 also make the pattern malformed, though rows is filled by then.
    return at == n;
}

}  // namespace tool
