// SPDX-License-Identifier: GPL-2.0-or-later
// The score: the module's text form, read and written.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/sfx.h"
#include "platform/common/text.h"
#include "tools/vrk.h"

namespace tool {

namespace {

const char* const note_names[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                    "F#", "G-", "G#", "A-", "A#", "B-"};

// Digits only: no sign, no blanks.
bool decimal(const std::string& s, long min, long max, long* out) {
    if (s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    return text_int(s, min, max, out);
}

// The digits are checked first because strtol would also take blanks, a sign or a 0x prefix. On
// failure *out keeps its value, which cell relies on for a note that is not in the x form.
bool hex(const std::string& s, long max, long* out) {
    if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const long v = std::strtol(s.c_str(), nullptr, 16);
    if (v > max) return false;
    *out = v;
    return true;
}

// Appends to *out, so several data lines add up to one run of bytes. Each word must be exactly two
// digits; no words at all is valid and adds nothing. On failure the bytes before the bad word have
// already been added.
bool hex_bytes(const std::vector<std::string>& w, size_t from, std::vector<uint8_t>* out) {
    for (size_t i = from; i < w.size(); ++i) {
        long v = 0;
        if (w[i].size() != 2 || !hex(w[i], 255, &v)) return false;
        out->push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// The leading letter keeps a pattern's name apart from a number, since an order line may hold
// either.
bool good_name(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return true;
}

// Overwrites four bytes in place, lowest first; the vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes of a record that the game does not read, in file order.
constexpr uint8_t unread_offsets[] = {12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24,
                                      25, 26, 27, 28, 29, 30, 31, 33, 34, 35};

// An instrument or pattern whose lines are still being collected. It holds its chunk by index,
// because the module's chunk vector may move its elements when it grows.
struct block {
    enum kind { none, instrument, pattern } kind = none;
    uint32_t line = 0;
    size_t chunk = 0;  // its chunk in the module
    std::string name;
    std::vector<text_line> lines;
};

struct score_reader {
    score_reader(const std::string& f, tool_error* e, vrk_module* mod) : file(f), err(e), m(mod) {}
    const std::string& file;
    tool_error* err;
    vrk_module* m;
    std::map<std::string, uint8_t> pattern_numbers;
    // Looked at only when a pattern comes without a number. Two patterns may be given the same
    // number explicitly, as a module can hold such chunks.
    std::vector<bool> pattern_used = std::vector<bool>(256, false);
    // Serves to refuse a repeated name; the module itself stores the number.
    std::map<std::string, uint32_t> instrument_names;
    // An order may name patterns that are defined further down, so its words wait here with their
    // lines until the whole score is read.
    struct order_ref {
        size_t chunk;
        std::vector<std::pair<std::string, uint32_t>> words;  // word, line
    };
    std::vector<order_ref> orders;

    bool bad(uint32_t line, const std::string& what) { return fail(err, file, line, what); }

    bool instrument(const block& b) {
        std::vector<text_line> synth;
        std::vector<uint8_t> data;
        long volume = 64, cfreq = -1, loop_a = 0, loop_b = 0;
        bool raw = false;
        std::vector<uint8_t> unread;
        for (const text_line& l : b.lines) {
            const std::vector<std::string> w = text_words(l.text);
            if (w.empty()) continue;
            if (w[0] == "data") raw = true;
        }
        for (const text_line& l : b.lines) {
            const std::vector<std::string> w = text_words(l.text);
            if (w.empty()) continue;
            if (w[0] == "volume") {
                // A module from elsewhere may store any byte; a score of ours keeps to 64.
                if (w.size() != 2 || !decimal(w[1], 0, raw ? 255 : 64, &volume)) {
                    return bad(l.number, "volume takes 0 to 64");
                }
            } else if (w[0] == "cfreq") {
                if (w.size() != 2 || !decimal(w[1], raw ? 0 : 1, 65535, &cfreq)) {
                    return bad(l.number, raw ? "cfreq takes 0 to 65535" : "cfreq takes 1 to 65535");
                }
            } else if (w[0] == "unread") {
                if (!hex_bytes(w, 1, &unread) || unread.size() != sizeof unread_offsets) {
                    return bad(l.number, "unread takes the 21 bytes of the record the game skips");
                }
            } else if (w[0] == "data") {
                if (!hex_bytes(w, 1, &data)) return bad(l.number, "data takes bytes in hexadecimal, 00 to FF");
            } else if (raw && w[0] == "loop") {
                if (w.size() != 3 || !decimal(w[1], 0, 4294967295L, &loop_a) ||
                    !decimal(w[2], 0, 4294967295L, &loop_b)) {
                    return bad(l.number, "loop takes START END, as stored");
                }
            } else if (raw) {
                return bad(l.number, "'" + w[0] + "' in an instrument given as data: it takes volume, "
                                     "cfreq, loop, unread and data");
            } else {
                synth.push_back(l);
            }
        }
        uint32_t rate = 0;
        double tuning = 1.0;
        if (!raw) {
            sound8 s;
            if (!synth_render(synth, file, true, &s, err)) {
                if (!err->line) err->line = b.line;  // a fault of the whole sound: its header
                return false;
            }
            data = s.samples;
            rate = s.rate;
            tuning = s.tuning;
            loop_a = s.looped ? s.loop_start : 0;
            loop_b = s.looped ? s.loop_end : 0;
        }
        std::vector<uint8_t>& p = m->chunks[b.chunk].payload;
        p.assign(VRK_RECORD, 0);
        put32(p, 0, static_cast<uint32_t>(data.size()));
        put32(p, 4, static_cast<uint32_t>(loop_a));
        put32(p, 8, static_cast<uint32_t>(loop_b));
        uint32_t freq = cfreq >= 0 ? static_cast<uint32_t>(cfreq) : rate;
        if (!raw) {
            const long tuned = std::lround(freq / tuning);
            if (tuned < 1 || tuned > 65535) return bad(b.line, "cfreq, once tuned to the loop, passes 65535");
            freq = static_cast<uint32_t>(tuned);
        }
        p[16] = static_cast<uint8_t>(freq);
        p[17] = static_cast<uint8_t>(freq >> 8);
        p[32] = static_cast<uint8_t>(volume);
        for (size_t i = 0; i < unread.size(); ++i) p[unread_offsets[i]] = unread[i];
        p.insert(p.end(), data.begin(), data.end());
        return true;
    }

    bool cell(const std::string& text, uint8_t channel, uint32_t line, std::vector<uint8_t>* out) {
        const std::vector<std::string> w = text_words(text);
        if (w.size() != 4) {
            std::string said;
            for (const std::string& x : w) said += (said.empty() ? "" : " ") + x;
            return bad(line, "a cell is NOTE INSTRUMENT VOLUME EFFECT ('... .. .. ...' when empty), not '" +
                                 said + "'");
        }
        long note = -1, ins = -1, vol = -1, fx = -1, param = 0;
        const std::string& n = w[0];
        if (n == "...") {
        } else if (n == "---") {
            note = 0;
        } else if (n == "^^^") {
            note = 254;
        } else if (n.size() == 3 && n[0] == 'x' && hex(n.substr(1), 255, &note)) {
        } else {
            int semitone = -1;
            for (int i = 0; i < 12; ++i) {
                if (n.size() == 3 && n.compare(0, 2, note_names[i]) == 0) semitone = i;
            }
            if (semitone < 0 || n[2] < '0' || n[2] > '8') {
                return bad(line, "'" + n + "' is not a note: C-4, C#4 ... B-8, ^^^ (cut), --- or ...");
            }
            note = (n[2] - '0') * 16 + semitone;
        }
        if (w[1] != ".." && !decimal(w[1], 0, 255, &ins)) {
            return bad(line, "'" + w[1] + "' is not an instrument: 1 to 64, or ..");
        }
        if (w[2] != ".." && !decimal(w[2], 0, 255, &vol)) {
            return bad(line, "'" + w[2] + "' is not a volume: 0 to 64, or ..");
        }
        if (w[3] != "...") {
            long v = 0;
            if ((w[3].size() != 3 && w[3].size() != 4) || !hex(w[3], 0xFFFF, &v)) {
                return bad(line, "'" + w[3] + "' is not an effect: a hexadecimal digit and a "
                                 "parameter (40F), or ...");
            }
            fx = v >> 8;
            param = v & 0xFF;
        }
        uint8_t control = channel;
        if (note >= 0 || ins >= 0) control |= 32;
        if (vol >= 0) control |= 64;
        if (fx >= 0) control |= 128;
        if (control == channel) return true;
        out->push_back(control);
        if (control & 32) {
            out->push_back(static_cast<uint8_t>(note < 0 ? 0 : note));
            out->push_back(static_cast<uint8_t>(ins < 0 ? 0 : ins));
        }
        if (control & 64) out->push_back(static_cast<uint8_t>(vol));
        if (control & 128) {
            out->push_back(static_cast<uint8_t>(fx));
            out->push_back(static_cast<uint8_t>(param));
        }
        return true;
    }

    bool pattern(const block& b) {
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> rows(VRK_ROWS);
        std::vector<uint8_t> channels;
        bool have_channels = false, raw = false, any = false;
        long last_row = -1;
        for (const text_line& l : b.lines) {
            const std::vector<std::string> w = text_words(l.text);
            if (w.empty()) continue;
            if (!any) raw = w[0] == "data";
            any = true;
            if (raw) {
                if (w[0] != "data" || !hex_bytes(w, 1, &bytes)) {
                    return bad(l.number, "a pattern given as data takes only data lines of hexadecimal bytes");
                }
                continue;
            }
            if (w[0] == "channels") {
                if (have_channels) return bad(l.number, "a second channels line");
                for (size_t i = 1; i < w.size(); ++i) {
                    long c = 0;
                    if (!decimal(w[i], 0, 31, &c)) return bad(l.number, "a channel is 0 to 15 (31 at most)");
                    if (std::find(channels.begin(), channels.end(), c) != channels.end()) {
                        return bad(l.number, "channel " + w[i] + " is given twice");
                    }
                    channels.push_back(static_cast<uint8_t>(c));
                }
                if (channels.empty()) return bad(l.number, "channels names the channels of the columns");
                have_channels = true;
                continue;
            }
            long row = 0;
            const std::string head = w[0];
            if (!decimal(head, 0, VRK_ROWS - 1, &row)) {
                return bad(l.number, "'" + head + "': a row begins with its number, 00 to 63");
            }
            if (row <= last_row) return bad(l.number, "row " + head + " comes after row " + std::to_string(last_row));
            last_row = row;
            std::vector<uint8_t>& out = rows[static_cast<size_t>(row)];
            if (w.size() >= 2 && w[1] == "raw") {
                if (!hex_bytes(w, 2, &out)) return bad(l.number, "raw takes the row's bytes in hexadecimal");
                continue;
            }
            if (!have_channels) return bad(l.number, "a pattern's rows need its channels line first");
            std::vector<std::string> cells;
            std::string rest = l.text.substr(l.text.find(head) + head.size());
            size_t bar = rest.find('|');
            if (bar == std::string::npos || rest.substr(0, bar).find_first_not_of(" \t") != std::string::npos) {
                return bad(l.number, "a row is NUMBER | cell | cell ...");
            }
            rest = rest.substr(bar + 1);
            while (true) {
                bar = rest.find('|');
                cells.push_back(rest.substr(0, bar));
                if (bar == std::string::npos) break;
                rest = rest.substr(bar + 1);
            }
            if (cells.size() != channels.size()) {
                return bad(l.number, "row " + head + " has " + std::to_string(cells.size()) + " cells for " +
                                         std::to_string(channels.size()) + " channels");
            }
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!cell(cells[i], channels[i], l.number, &out)) return false;
            }
        }
        if (!raw) {
            for (const auto& r : rows) {
                bytes.insert(bytes.end(), r.begin(), r.end());
                bytes.push_back(0);
            }
        }
        if (bytes.size() > 65535) return bad(b.line, "the pattern is longer than 65535 bytes");
        std::vector<uint8_t>& p = m->chunks[b.chunk].payload;
        p = {static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)};
        p.insert(p.end(), bytes.begin(), bytes.end());
        return true;
    }

    // Called for every block that a new statement closes, also when none is open. In that case
    // there is nothing to fill in and it succeeds.
    bool finish(const block& b) {
        if (b.kind == block::instrument) return instrument(b);
        if (b.kind == block::pattern) return pattern(b);
        return true;
    }

    bool read(const std::string& text) {
        block current;
        for (const text_line& l : text_lines(text)) {
            const std::vector<std::string> w = text_words(l.text);
            if (w.empty()) continue;
            const std::string& k = w[0];
            const auto bad_here = [&](const std::string& what) { return bad(l.number, what); };
            const bool top = k == "tempo" || k == "speed" || k == "order" || k == "instrument" ||
                             k == "pattern" || k == "empty" || k == "tail";
            if (!top) {
                if (current.kind == block::none) {
                    return bad_here("'" + k + "' outside an instrument or a pattern: a score has tempo, "
                                    "speed, order, instrument, pattern, empty and tail");
                }
                current.lines.push_back(l);
                continue;
            }
            if (!finish(current)) return false;
            current = block{};
            vrk_chunk c;
            long v = 0;
            if (k == "tempo" || k == "speed" || k == "empty") {
                if (w.size() != 2 || !decimal(w[1], k == "empty" ? 1 : 0, 255, &v)) {
                    return bad_here(k + (k == "empty" ? " takes 1 to 255" : " takes 0 to 255"));
                }
                c.tag = k == "tempo" ? 'B' : k == "speed" ? 'S' : 0;
                c.arg = static_cast<uint8_t>(v);
            } else if (k == "order") {
                if (w.size() < 2 || w.size() > 256) return bad_here("order takes 1 to 255 patterns");
                c.tag = 'O';
                c.arg = static_cast<uint8_t>(w.size() - 1);
                order_ref r{m->chunks.size(), {}};
                for (size_t i = 1; i < w.size(); ++i) r.words.push_back({w[i], l.number});
                orders.push_back(r);
            } else if (k == "instrument") {
                if (w.size() != 3 || !decimal(w[1], 1, 256, &v)) {
                    return bad_here("an instrument is 'instrument NUMBER NAME', NUMBER 1 to 64");
                }
                if (!good_name(w[2])) return bad_here("the name '" + w[2] + "' must begin with a letter");
                if (instrument_names.count(w[2])) return bad_here("instrument " + w[2] + " is given twice");
                instrument_names[w[2]] = static_cast<uint32_t>(v);
                c.tag = 'I';
                c.arg = static_cast<uint8_t>(v - 1);
                current.kind = block::instrument;
            } else if (k == "pattern") {
                if (w.size() < 2 || w.size() > 3) return bad_here("a pattern is 'pattern NAME [NUMBER]'");
                if (!good_name(w[1])) return bad_here("the name '" + w[1] + "' must begin with a letter");
                if (pattern_numbers.count(w[1])) return bad_here("pattern " + w[1] + " is given twice");
                if (w.size() == 3) {
                    if (!decimal(w[2], 0, 255, &v)) return bad_here("a pattern's number is 0 to 127");
                } else {
                    v = 0;
                    while (v < 256 && pattern_used[static_cast<size_t>(v)]) ++v;
                    if (v == 256) return bad_here("no pattern number is left");
                }
                pattern_used[static_cast<size_t>(v)] = true;
                pattern_numbers[w[1]] = static_cast<uint8_t>(v);
                c.tag = 'P';
                c.arg = static_cast<uint8_t>(v);
                current.kind = block::pattern;
            } else {  // tail
                if (!hex_bytes(w, 1, &m->tail)) return bad_here("tail takes bytes in hexadecimal");
                continue;
            }
            current.line = l.number;
            current.chunk = m->chunks.size();
            m->chunks.push_back(c);
        }
        if (!finish(current)) return false;
        for (const order_ref& r : orders) {
            for (const auto& [word, line] : r.words) {
                long v = 0;
                const auto it = pattern_numbers.find(word);
                if (it != pattern_numbers.end()) {
                    v = it->second;
                } else if (!decimal(word, 0, 255, &v)) {
                    return bad(line, "the order names '" + word + "', which is no pattern of the score");
                }
                m->chunks[r.chunk].payload.push_back(static_cast<uint8_t>(v));
            }
        }
        return true;
    }
};

std::string hex2(uint32_t v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v & 0xFF);
    return s;
}

// The reverse of cell: the text must be read back into the same bytes. A null entry stands for a
// channel that is silent in this row.
std::string cell_text(const vrk_entry* e) {
    if (!e) return "... .. .. ...";
    std::string s;
    if (!(e->control & 32)) {
        s = "... ..";
    } else {
        const uint8_t n = e->note;
        // Note 0 beside an instrument is written as "...", since cell stores 0 for a missing note
        // anyway. Without an instrument it must be "---", or the flag and both bytes would be
        // lost. Otherwise 0x41 becomes C#4, while 0x4C, whose low half is no semitone, becomes
        // x4C.
        if (n == 0) s = e->instrument ? "..." : "---";
        else if (n == 254) s = "^^^";
        else if (n < 144 && (n & 15) < 12) s = std::string(note_names[n & 15]) + char('0' + (n >> 4));
        else s = "x" + hex2(n);
        char ins[8];
        std::snprintf(ins, sizeof ins, "%02u", e->instrument);
        s += e->instrument ? std::string(" ") + ins : std::string(" ..");
    }
    char v[8];
    std::snprintf(v, sizeof v, "%02u", e->volume);
    s += e->control & 64 ? std::string(" ") + v : std::string(" ..");
    if (e->control & 128) {
        // Effects below 16 take one digit, so effect 4 with parameter 15 is 40F; the others take
        // two. The parameter has two digits in both cases, which lets cell split them again.
        s += " " + (e->effect < 16 ? std::string(1, "0123456789ABCDEF"[e->effect]) : hex2(e->effect)) +
             hex2(e->param);
    } else {
        s += " ...";
    }
    return s;
}

// Writes 32 bytes a line, and no line at all for n = 0; callers that need the bare word write it
// themselves.
void dump_bytes(std::ostringstream& out, const char* word, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; i += 32) {
        out << "  " << word;
        for (size_t k = i; k < std::min(n, i + 32); ++k) out << ' ' << hex2(b[k]);
        out << '\n';
    }
}

}  // namespace

bool vrk_parse_score(const std::string& text, const std::string& file, vrk_module* out,
                     tool_error* err) {
    *out = vrk_module{};
    score_reader r(file, err, out);
    return r.read(text);
}

// Works in two passes: first every pattern gets its name, then the chunks are written in file
// order. An order chunk can stand before the patterns it names, so the names must be complete by
// then. The chunks must be whole: an instrument with at least its record, a pattern with at least
// its two size bytes.
std::string vrk_dump(const vrk_module& m) {
    std::ostringstream out;
    out << "# A score of the module: tav-tool vrk build turns it back into the same bytes.\n";
    // Patterns are named by number; a number given again gets a letter.
    std::map<uint8_t, uint32_t> seen;
    std::vector<std::string> names(m.chunks.size());
    std::map<uint8_t, std::string> first_name;
    for (size_t i = 0; i < m.chunks.size(); ++i) {
        const vrk_chunk& c = m.chunks[i];
        if (c.tag != 'P') continue;
        char s[16];
        std::snprintf(s, sizeof s, "p%02u", c.arg);
        const uint32_t again = seen[c.arg]++;
        // Names must differ for the score to be read back: the second chunk for pattern 3 becomes
        // p03_1, while its number is still written as 3.
        names[i] = s + (again ? "_" + std::to_string(again) : std::string());
        if (!again) first_name[c.arg] = names[i];
    }
    for (size_t i = 0; i < m.chunks.size(); ++i) {
        const vrk_chunk& c = m.chunks[i];
        switch (c.tag) {
        case 0:
            out << "empty " << unsigned(c.arg) << '\n';
            break;
        case 'B':
            out << "tempo " << unsigned(c.arg) << '\n';
            break;
        case 'S':
            out << "speed " << unsigned(c.arg) << '\n';
            break;
        case 'O':
            out << "order";
            for (uint8_t v : c.payload) {
                // A number that has no pattern chunk is written as it is, which the reader takes
                // as well.
                const auto it = first_name.find(v);
                out << ' ' << (it != first_name.end() ? it->second : std::to_string(v));
            }
            out << '\n';
            break;
        case 'I': {
            const vrk_instrument f = vrk_record_fields(c.payload);
            out << "\ninstrument " << unsigned(c.arg) + 1 << " i" << unsigned(c.arg) + 1 << '\n';
            out << "  volume " << unsigned(f.volume) << "\n  cfreq " << f.c_freq << '\n';
            out << "  loop " << f.loop_start << ' ' << f.loop_end << '\n';
            bool unread = false;
            // Written only when one of these bytes is set, because a score without the line gives
            // zeros.
            for (uint8_t o : unread_offsets) unread |= c.payload[o] != 0;
            if (unread) {
                out << "  unread";
                for (uint8_t o : unread_offsets) out << ' ' << hex2(c.payload[o]);
                out << '\n';
            }
            dump_bytes(out, "data", c.payload.data() + VRK_RECORD, c.payload.size() - VRK_RECORD);
            // The bare word marks the instrument as given by bytes. Without it the loop line above
            // would be read as part of a sound description.
            if (c.payload.size() == VRK_RECORD) out << "  data\n";
            break;
        }
        case 'P': {
            out << "\npattern " << names[i] << ' ' << unsigned(c.arg) << '\n';
            const std::vector<uint8_t> data(c.payload.begin() + 2, c.payload.end());
            std::vector<std::vector<vrk_entry>> rows;
            // Data that does not split into exactly 64 rows cannot be shown as cells, so it is
            // written as bytes.
            if (!vrk_rows(data, &rows) || data.empty()) {
                dump_bytes(out, "data", data.data(), data.size());
                // Without this line the reader would make 64 empty rows of the block instead of no
                // bytes.
                if (data.empty()) out << "  data\n";
                break;
            }
            // The columns: the channels in the order they first appear.
            std::vector<uint8_t> channels;
            for (const auto& row : rows) {
                for (const vrk_entry& e : row) {
                    if (std::find(channels.begin(), channels.end(), e.channel()) == channels.end()) {
                        channels.push_back(e.channel());
                    }
                }
            }
            // A pattern without entries still gets a column, as a channels line that names none is
            // refused.
            if (channels.empty()) channels.push_back(0);
            out << "  channels";
            for (uint8_t ch : channels) out << ' ' << unsigned(ch);
            out << '\n';
            // Where the current row begins in data, kept in step so that a raw row can be copied
            // from there.
            size_t at = 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                const auto& row = rows[r];
                // Cells when the entries go up the columns, each saying something.
                bool cells = true;
                // Only moves forward. With columns 0 1 2, a row that has channel 2 before channel
                // 0, or one channel twice, runs past the last column and is written raw, since
                // cells could not keep its order.
                size_t col = 0;
                std::vector<const vrk_entry*> by_column(channels.size(), nullptr);
                for (const vrk_entry& e : row) {
                    while (col < channels.size() && channels[col] != e.channel()) ++col;
                    // An entry without flags would look like an empty cell and vanish when read
                    // back, so it makes the row raw too.
                    if (col == channels.size() || !(e.control & 0xE0)) {
                        cells = false;
                        break;
                    }
                    by_column[col++] = &e;
                }
                char num[24];
                std::snprintf(num, sizeof num, "%02zu", r);
                size_t row_bytes = 0;
                for (const vrk_entry& e : row) {
                    // The same sizes as in vrk_rows: control 0xA3 has note, instrument, effect and
                    // parameter, so 1 + 2 + 2 = 5 bytes.
                    row_bytes += 1 + (e.control & 32 ? 2 : 0) + (e.control & 64 ? 1 : 0) + (e.control & 128 ? 2 : 0);
                }
                if (row.empty()) {
                    // Rows left out are empty.
                } else if (!cells) {
                    out << "  " << num << " raw";
                    for (size_t k = 0; k < row_bytes; ++k) out << ' ' << hex2(data[at + k]);
                    out << '\n';
                } else {
                    out << "  " << num;
                    for (const vrk_entry* e : by_column) out << " | " << cell_text(e);
                    out << '\n';
                }
                // One more for the row's ending 0, which the raw form leaves out.
                at += row_bytes + 1;
            }
            break;
        }
        }
    }
    if (!m.tail.empty()) {
        out << "tail";
        for (uint8_t b : m.tail) out << ' ' << hex2(b);
        out << '\n';
    }
    return out.str();
}

}  // namespace tool
