// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/rhf.h"

#include <set>

namespace tool {

namespace {

constexpr uint32_t HEADER_SIZE = 20;
constexpr uint32_t RECORD_SIZE = 48;

void put_u16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(std::string& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

uint32_t get_u16(const std::string& s, size_t at) {
    // The casts keep a byte of 0x80 or more from being sign-extended where char is signed. Nothing
    // is bounds-checked here: the caller must know that both bytes exist.
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}

uint32_t get_u32(const std::string& s, size_t at) {
    return get_u16(s, at) | (get_u16(s, at + 2) << 16);
}

}  // namespace

bool rhf_write(const std::vector<rhf_item>& items, std::string* out, tool_error* err,
               const std::string& file) {
    if (items.empty()) return fail(err, file, 0, "an archive needs at least one entry");
    if (items.size() > 65535) return fail(err, file, 0, "more than 65535 entries");
    std::set<std::string> names;
    uint64_t total = 0;
    for (const rhf_item& it : items) {
        if (it.name.empty() || it.name.size() > 31) {
            return fail(err, file, 0, "entry name '" + it.name + "' must have 1 to 31 characters");
        }
        // The reader ends a name at its first zero byte, so such a name would come back shortened.
        if (it.name.find('\0') != std::string::npos) {
            return fail(err, file, 0, "entry name holds a zero byte");
        }
        if (!names.insert(it.name).second) {
            return fail(err, file, 0, "entry name '" + it.name + "' is used twice");
        }
        if (it.data.empty()) return fail(err, file, 0, "entry '" + it.name + "' has no data");
        total += it.data.size();
    }
    const uint32_t base = HEADER_SIZE + RECORD_SIZE * static_cast<uint32_t>(items.size());
    // Summed in 64 bits so that it can't wrap; once this passes, the sizes and offsets narrowed to
    // 32 bits below fit.
    if (total + base > UINT32_MAX) return fail(err, file, 0, "the archive would exceed 4 GiB");

    std::string s = std::string("RHF32", 5) + '\0';
    put_u16(s, 0);
    put_u16(s, static_cast<uint32_t>(items.size()));
    put_u16(s, RECORD_SIZE);
    put_u32(s, base);
    put_u32(s, 0);
    // Must follow the same order as the data loop below: items of 10 and 5 bytes get offsets 0 and
    // 10.
    uint32_t offset = 0;
    for (const rhf_item& it : items) {
        put_u32(s, 0);
        put_u32(s, offset);
        put_u32(s, 0);
        put_u32(s, static_cast<uint32_t>(it.data.size()));
        std::string name = it.name;
        // At most 31 characters in 32 bytes leave at least one zero, which the reader demands.
        name.resize(32, '\0');
        s += name;
        offset += static_cast<uint32_t>(it.data.size());
    }
    for (const rhf_item& it : items) s += it.data;
    *out = std::move(s);
    return true;
}

const rhf_record* rhf_archive::find(const std::string& name) const {
    // The result points into records, so it holds only until that vector changes.
    for (const rhf_record& r : records) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

bool rhf_read(const std::string& f, const std::string& file, rhf_archive* out,
              tool_error* err) {
    if (f.size() < 6 || f.compare(0, 6, std::string("RHF32", 5) + '\0') != 0) {
        return fail(err, file, 0, "not an archive: it does not begin with \"RHF32\" and a zero byte");
    }
    if (f.size() < HEADER_SIZE) return fail(err, file, 0, "the header is cut short");
    const uint32_t count = get_u16(f, 8);
    const uint32_t record = get_u16(f, 10);
    const uint32_t base = get_u32(f, 12);
    if (count == 0) return fail(err, file, 0, "the archive has no entries");
    if (record < RECORD_SIZE) {
        return fail(err, file, 0, "directory records of " + std::to_string(record) +
                                      " bytes; they need at least 48");
    }
    if (HEADER_SIZE + static_cast<uint64_t>(count) * record > f.size()) {
        return fail(err, file, 0, "the directory is cut short");
    }
    *out = rhf_archive{};
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = HEADER_SIZE + static_cast<size_t>(i) * record;
        rhf_record r;
        r.offset = get_u32(f, at + 4);
        r.size = get_u32(f, at + 12);
        const std::string raw = f.substr(at + 16, 32);
        const size_t zero = raw.find('\0');
        const std::string which = "entry " + std::to_string(i);
        if (zero == std::string::npos) return fail(err, file, 0, which + ": its name has no terminating zero");
        r.name = raw.substr(0, zero);
        if (r.size == 0) return fail(err, file, 0, which + " '" + r.name + "' has no data");
        total += r.size;
        out->records.push_back(r);
    }
    // The game refuses to load more than this (res/rhf.cpp), so no archive
    // the tools pass can fail there for its size.
    if (total > RHF_MAX_DATA) {
        return fail(err, file, 0, "the entries add up to " + std::to_string(total) +
                                      " bytes, more than the game loads (256 MiB)");
    }
    if (base + total > f.size()) {
        return fail(err, file, 0, "the data area reaches past the end of the file");
    }
    for (size_t i = 0; i < out->records.size(); ++i) {
        const rhf_record& r = out->records[i];
        if (static_cast<uint64_t>(r.offset) + r.size > total) {
            return fail(err, file, 0, "entry " + std::to_string(i) + " '" + r.name +
                                          "' reaches past the data area");
        }
    }
    out->data = f.substr(base, total);
    return true;
}

bool rhf_load_file(const std::string& path, rhf_archive* out, tool_error* err) {
    std::string bytes;
    if (!read_whole_file(path, &bytes, err)) return false;
    return rhf_read(bytes, path, out, err);
}

}  // namespace tool
