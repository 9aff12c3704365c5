// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/sfx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tool {

namespace {

constexpr double PI = 3.14159265358979323846;
// 4194304 samples, about 190 seconds at 22050 per second. It bounds the buffer a description can
// ask for.
constexpr uint32_t MAX_LENGTH = 1u << 22;

bool parse_number(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Anything left behind the number, as in "12x", refuses it, and so do infinities and NaN,
    // which would otherwise slip through the range checks of the callers.
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A count of samples, or seconds with an 's' behind them.
bool parse_time(const std::string& s, uint32_t rate, uint32_t* out) {
    double v = 0;
    if (!s.empty() && s.back() == 's') {
        // The product is compared before it is converted, so the rounding below stays in range. At
        // a rate of 22050, "0.3s" becomes 6615 samples.
        if (!parse_number(s.substr(0, s.size() - 1), &v) || v < 0 || v * rate > MAX_LENGTH) return false;
        *out = static_cast<uint32_t>(std::lround(v * rate));
        return true;
    }
    // Digits only, so signs and fractions are refused; at most 8 of them, so the conversion can't
    // overflow.
    if (s.find_first_not_of("0123456789") != std::string::npos || s.empty() || s.size() > 8) return false;
    *out = static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
    return *out <= MAX_LENGTH;
}

// A value that may change over time: one number, or breakpoints t:v,t:v,...
// held flat before the first and after the last.
struct curve {
    std::vector<std::pair<double, double>> points;
    bool geometric = false;  // pitch and cutoff bend exponentially

    // Needs at least one point, with times that don't go back; parse_curve and get_curve both
    // provide that.
    double at(double t) const {
        if (t <= points.front().first) return points.front().second;
        if (t >= points.back().first) return points.back().second;
        // The two returns above leave t strictly between the first and last times, so this search
        // ends inside the vector. Two points at the same time make a jump: with
        // 0:1,0.5:1,0.5:0,1:0 the value is 1 at 0.5 and 0 right after it.
        size_t i = 1;
        while (points[i].first < t) ++i;
        const auto& [t0, v0] = points[i - 1];
        const auto& [t1, v1] = points[i];
        const double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
        // Halfway from 100 to 400 the geometric curve gives 200, an octave from either end, and
        // the linear one 250. The geometric form divides by v0, so such curves must be parsed with
        // a minimum above zero.
        return geometric ? v0 * std::pow(v1 / v0, u) : v0 + (v1 - v0) * u;
    }
    void scale(double k) {
        // One factor for all points keeps their ratios, so a bend in pitch covers the same
        // interval after tuning.
        for (auto& p : points) p.second *= k;
    }
};

bool parse_curve(const std::string& s, bool geometric, double min, double max, curve* out,
                 std::string* why) {
    out->points.clear();
    out->geometric = geometric;
    const auto range = [&] {
        std::ostringstream m;
        m << "takes values from " << min << " to " << max;
        return m.str();
    };
    if (s.find(':') == std::string::npos) {
        double v = 0;
        // The comma operator stores the message and makes the whole expression false; the other
        // refusals here work the same way.
        if (!parse_number(s, &v)) return *why = "'" + s + "' is not a number", false;
        if (v < min || v > max) return *why = range(), false;
        out->points.push_back({0, v});
        return true;
    }
    std::istringstream in(s);
    std::string point;
    while (std::getline(in, point, ',')) {
        const size_t colon = point.find(':');
        double t = 0, v = 0;
        if (colon == std::string::npos || !parse_number(point.substr(0, colon), &t) ||
            !parse_number(point.substr(colon + 1), &v)) {
            return *why = "'" + point + "' is not a breakpoint TIME:VALUE", false;
        }
        if (t < 0) return *why = "breakpoint times are seconds from 0", false;
        // Equal times pass, since they are how a description writes a sudden jump.
        if (!out->points.empty() && t < out->points.back().first) {
            return *why = "breakpoint times must not go back (" + point + ")", false;
        }
        if (v < min || v > max) return *why = range(), false;
        out->points.push_back({t, v});
    }
    if (out->points.empty()) return *why = "no breakpoints", false;
    return true;
}

struct xorshift {
    // Must not be zero: the shifts and xors would then give zero for ever.
    uint32_t s;
    double next() {  // -1 .. 1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits, 0 to 16777215, divided by 8388608 give 0 to just under 2, so the result
        // reaches -1 but stays just below 1.
        return (s >> 8) / double(1 << 23) - 1.0;
    }
};

// The band-limiting correction of a step at phase 0 of a cycle of `dt`.
double poly_blep(double t, double dt) {
    // The first sample after the step: the correction runs from -1 at the step to 0 one sample
    // later. Added to a square that has just risen to 1, it gives 0 at the step itself, the middle
    // of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // The last sample before the step: the correction rises from 0 to 1 as the phase nears the end
    // of the cycle.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One element line, taken apart: the keyword, its plain words and its
// key=value settings.
struct element {
    std::string keyword;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> settings;
    uint32_t line = 0;
};

element split_element(const text_line& l) {
    element e;
    e.line = l.number;
    const std::vector<std::string> words = text_words(l.text);
    if (!words.empty()) e.keyword = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        if (eq == std::string::npos) e.words.push_back(w);
        else e.settings.push_back({w.substr(0, eq), w.substr(eq + 1)});
    }
    return e;
}

// The state the stages share. The rate, seed, length and loop must be final and x sized before run
// is called. The file name is held by reference, so it must outlive the renderer.
struct renderer {
    renderer(const std::string& f, tool_error* e) : file(f), err(e) {}
    const std::string& file;
    tool_error* err;
    uint32_t rate = SFX_RATE;
    uint32_t length = 0;
    uint32_t seed = 1;
    // The sound so far, at full precision and unclipped. It is longer than length by a short tail,
    // which the stages process too but which isn't put out.
    std::vector<double> x;
    bool looped = false;
    uint32_t loop_start = 0, loop_end = 0, loop_line = 0;
    // Counts the osc lines run so far, pitched ones too, to give each its own noise sequence.
    uint32_t voices = 0;
    double tuning = 0;  // how far the first tuned voice moved, 0 until one did

    bool bad(uint32_t line, const std::string& what) { return fail(err, file, line, what); }

    // The settings of an element against the keys it takes.
    bool settings(const element& e, const std::vector<std::string>& keys) {
        // Refuses unknown keys, so that a misspelt one is reported instead of quietly leaving the
        // default in force.
        for (const auto& [k, v] : e.settings) {
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
                std::string list;
                for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
                return bad(e.line, e.keyword + " takes " + (list.empty() ? "no settings" : list) +
                                       ", not '" + k + "'");
            }
        }
        return true;
    }
    // Null when the key is absent. The pointer goes into the element, and the first of repeated
    // keys wins.
    const std::string* setting(const element& e, const std::string& key) {
        for (const auto& [k, v] : e.settings) {
            if (k == key) return &v;
        }
        return nullptr;
    }
    bool get_curve(const element& e, const std::string& key, bool geometric, double min,
                   double max, double fallback, curve* out) {
        const std::string* v = setting(e, key);
        if (!v) {
            // The fallback becomes a constant curve, so callers needn't tell a missing setting
            // from a given one. It isn't checked against min and max.
            out->points = {{0, fallback}};
            out->geometric = geometric;
            return true;
        }
        std::string why;
        if (!parse_curve(*v, geometric, min, max, out, &why)) return bad(e.line, key + ": " + why);
        return true;
    }
    bool one_number(const element& e, double min, double max, double* out) {
        double v = 0;
        if (e.words.size() != 1 || !e.settings.empty() || !parse_number(e.words[0], &v) || v < min ||
            v > max) {
            std::ostringstream m;
            m << e.keyword << " takes one number from " << min << " to " << max;
            return bad(e.line, m.str());
        }
        *out = v;
        return true;
    }
    double seconds(uint32_t i) const { return double(i) / rate; }

    bool osc(const element& e) {
        static const std::vector<std::string> waves = {"sine", "square", "saw", "triangle", "noise"};
        if (e.words.size() != 1 ||
            std::find(waves.begin(), waves.end(), e.words[0]) == waves.end()) {
            return bad(e.line, "osc takes a wave: sine, square, saw, triangle or noise");
        }
        if (!settings(e, {"freq", "amp", "decay", "duty", "start"})) return false;
        const std::string& wave = e.words[0];
        curve freq, amp, duty_c, decay_c, start_c;
        // No pitch may be asked for above half the rate, the highest a sampled sound can carry.
        // Noise defaults to that limit, which draws a new random value every second sample.
        if (!get_curve(e, "freq", true, 1, rate / 2.0, wave == "noise" ? rate / 2.0 : 440, &freq) ||
            !get_curve(e, "amp", false, 0, 4, 1, &amp) ||
            !get_curve(e, "duty", false, 0.01, 0.99, 0.5, &duty_c) ||
            !get_curve(e, "decay", false, 0.0001, 1000, 1000, &decay_c) ||
            !get_curve(e, "start", false, 0, 1000, 0, &start_c)) {
            return false;
        }
        // These are read as curves only to share the range checks, so more than one breakpoint has
        // to be refused here.
        if (decay_c.points.size() > 1 || start_c.points.size() > 1 || duty_c.points.size() > 1) {
            return bad(e.line, "decay, duty and start take one number");
        }
        const double decay = decay_c.points[0].second, duty = duty_c.points[0].second;
        const uint32_t start = static_cast<uint32_t>(std::lround(start_c.points[0].second * rate));
        if (looped && wave != "noise") {
            // Whole cycles in the loop, so that it joins; the voices after
            // the first move with it first, so that harmonics stay exact.
            if (tuning != 0) freq.scale(tuning);
            // The pitch at the loop's start stands for the whole loop, so a voice that bends
            // inside it isn't made to fit.
            const double f = freq.at(seconds(loop_start));
            const double span = loop_end - loop_start;
            // With a loop of 1000 samples at 22050, 440 Hz makes 19.95 cycles, rounded to 20, so
            // the voice moves to 441 Hz. A later voice at 880 is first moved by the same ratio to
            // 882, which is exactly 40 cycles. The minimum of 1 keeps a very low voice from being
            // scaled to zero.
            const double cycles = std::max(1.0, std::round(f * span / rate));
            freq.scale(cycles * rate / span / f);
            // Uses f from before the scaling, and only for the first pitched voice; the ratio is
            // handed out with the sound.
            if (tuning == 0) tuning = cycles * rate / span / f;
        }
        // The same description gives the same noise on each run, while two noise voices differ
        // from each other. Adding an osc line above a noise voice changes its sequence, because
        // the voice number is mixed in.
        xorshift rng{seed * 2654435761u + ++voices * 40503u + 1};
        double phase = 0, held = rng.next(), next_held = rng.next();
        // A start past the end leaves the voice silent. Curves are read at the time since the
        // sound began, not since the voice did; only the decay counts from the start.
        for (uint32_t i = start; i < x.size(); ++i) {
            const double t = seconds(i);
            const double f = freq.at(t), dt = f / rate;
            double v = 0;
            if (wave == "sine") {
                v = std::sin(2 * PI * phase);
            } else if (wave == "square") {
                v = phase < duty ? 1.0 : -1.0;
                v += poly_blep(phase, dt);
                // Moves the falling edge to phase 0, where poly_blep expects a step, and subtracts
                // because it falls. With a duty of 0.25, phase 0.1 becomes -0.15 and wraps to
                // 0.85.
                double shifted = phase - duty;
                if (shifted < 0) shifted += 1;
                v -= poly_blep(shifted, dt);
            } else if (wave == "saw") {
                // The saw drops from 1 to -1 when the phase wraps, so the correction is
                // subtracted.
                v = 2 * phase - 1 - poly_blep(phase, dt);
            } else if (wave == "triangle") {
                // From -1 at phase 0 to 1 at 0.5 and back. It has corners but no jumps, so it
                // takes no step correction.
                v = 1 - 4 * std::fabs(phase - 0.5);
            } else {
                // Slides from one random value to the next over a cycle, which is why freq sets
                // how often the noise changes.
                v = held + (next_held - held) * phase;
            }
            v *= amp.at(t) * std::exp(-(t - seconds(start)) / decay);
            x[i] += v;
            // The phase is summed sample by sample rather than computed from t and f, so a bending
            // pitch doesn't make the wave jump.
            phase += dt;
            if (phase >= 1) {
                // Keeps the fraction beyond the wrap; starting again from 0 would lower the pitch
                // a little each cycle.
                phase -= std::floor(phase);
                held = next_held;
                next_held = rng.next();
            }
        }
        return true;
    }

    bool filter(const element& e) {
        if (e.words.size() != 1 ||
            (e.words[0] != "lowpass" && e.words[0] != "highpass" && e.words[0] != "bandpass")) {
            return bad(e.line, "filter takes lowpass, highpass or bandpass");
        }
        if (!settings(e, {"cutoff", "q"})) return false;
        curve cutoff, q;
        // The limit of 0.45 of the rate keeps the angle given to tan below a quarter turn, where
        // it would grow without bound.
        if (!get_curve(e, "cutoff", true, 10, rate * 0.45, 1000, &cutoff) ||
            !get_curve(e, "q", false, 0.1, 30, 0.707, &q)) {
            return false;
        }
        // The default given above only fills the call: a filter without a cutoff is refused.
        if (!setting(e, "cutoff")) return bad(e.line, "filter needs cutoff=");
        // A state-variable filter, stable at any cutoff below half the rate.
        double ic1 = 0, ic2 = 0;
        for (uint32_t i = 0; i < x.size(); ++i) {
            const double t = seconds(i);
            // Worked out anew for each sample, since cutoff and q may both be curves.
            const double g = std::tan(PI * cutoff.at(t) / rate), k = 1 / q.at(t);
            const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            const double v0 = x[i], v3 = v0 - ic2;
            const double v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
            // The two memories carry over to the next sample. They change only after v1 and v2 are
            // computed, since both of those need the old values.
            ic1 = 2 * v1 - ic1;
            ic2 = 2 * v2 - ic2;
            // v1 is the band and v2 the low part; the high part is what remains of the input once
            // both are taken away.
            x[i] = e.words[0] == "lowpass" ? v2 : e.words[0] == "bandpass" ? v1 : v0 - k * v1 - v2;
        }
        return true;
    }

    // Applies one stage to the whole buffer, tail included, so each element hears just what the
    // lines above it made. False means the element was refused, and rendering stops there.
    bool run(const element& e) {
        const std::string& k = e.keyword;
        if (k == "osc") return osc(e);
        if (k == "filter") return filter(e);
        if (k == "env") {
            curve c;
            std::string why;
            if (e.words.size() != 1 || !e.settings.empty()) return bad(e.line, "env takes breakpoints t:v,t:v,...");
            if (!parse_curve(e.words[0], false, 0, 4, &c, &why)) return bad(e.line, "env: " + why);
            // Outside its breakpoints the envelope holds its first or last value, so a sound falls
            // silent only if the last one is 0.
            for (uint32_t i = 0; i < x.size(); ++i) x[i] *= c.at(seconds(i));
            return true;
        }
        if (k == "ring") {
            if (!e.words.empty()) return bad(e.line, "ring takes freq= and mix=");
            if (!settings(e, {"freq", "mix"})) return false;
            curve freq, mix;
            if (!get_curve(e, "freq", true, 1, rate / 2.0, 440, &freq) ||
                !get_curve(e, "mix", false, 0, 1, 1, &mix)) {
                return false;
            }
            double phase = 0;
            for (uint32_t i = 0; i < x.size(); ++i) {
                const double m = mix.at(seconds(i));
                // A mix of 0 leaves the sound as it is and 1 multiplies it by the sine alone; at
                // 0.5 the factor swings between 0 and 1.
                x[i] *= 1 - m + m * std::sin(2 * PI * phase);
                phase += freq.at(seconds(i)) / rate;
                phase -= std::floor(phase);
            }
            return true;
        }
        if (k == "drive") {
            double a = 0;
            if (!one_number(e, 0.01, 100, &a)) return false;
            // Dividing by tanh(a) keeps full scale at full scale while quieter parts come up: with
            // a at 2, a level of 0.5 becomes about 0.79. The minimum for a keeps the divisor from
            // being zero.
            for (double& v : x) v = std::tanh(a * v) / std::tanh(a);
            return true;
        }
        if (k == "gain") {
            double g = 0;
            if (!one_number(e, 0, 100, &g)) return false;
            for (double& v : x) v *= g;
            return true;
        }
        if (k == "normalize") {
            double p = 0;
            if (!one_number(e, 0.01, 1, &p)) return false;
            double peak = 0;
            // Measures only what will be heard, but the scaling below covers the tail as well, so
            // that the loop check compares equal levels. Elements further down can still move the
            // peak.
            for (uint32_t i = 0; i < length; ++i) peak = std::max(peak, std::fabs(x[i]));
            // A silent buffer has no peak to scale, and the division below would be by zero.
            if (peak == 0) return bad(e.line, "normalize: the sound is silent so far");
            for (double& v : x) v *= p / peak;
            return true;
        }
        return bad(e.line, "unknown element '" + k +
                               "': length, rate, seed, osc, filter, env, ring, drive, gain, "
                               "normalize or loop");
    }
};

}  // namespace

bool synth_render(const std::vector<text_line>& lines, const std::string& file, bool allow_loop,
                  sound8* out, tool_error* err) {
    renderer r(file, err);
    // The settings that shape the whole sound come first, wherever they
    // stand, so that a voice knows its length and its loop.
    std::vector<element> stages;
    // Zero until a length is seen, so it also serves to detect a second one.
    uint32_t length_line = 0;
    std::string length_word;
    element loop_e;
    for (const text_line& l : lines) {
        element e = split_element(l);
        if (e.keyword.empty()) continue;
        if (e.keyword == "length" || e.keyword == "rate" || e.keyword == "seed" ||
            e.keyword == "loop") {
            if (!e.settings.empty()) return r.bad(e.line, e.keyword + " takes no settings");
        }
        if (e.keyword == "rate") {
            double v = 0;
            if (!r.one_number(e, 4000, 65535, &v) || v != std::floor(v)) {
                return r.bad(e.line, "rate takes a whole number of samples per second, 4000 to 65535");
            }
            r.rate = static_cast<uint32_t>(v);
        } else if (e.keyword == "seed") {
            double v = 0;
            // The upper limit is the largest 32-bit value, so the conversion below is exact.
            if (e.words.size() != 1 || !parse_number(e.words[0], &v) || v < 0 || v > 4294967295.0 ||
                v != std::floor(v)) {
                return r.bad(e.line, "seed takes a whole number from 0");
            }
            r.seed = static_cast<uint32_t>(v);
        } else if (e.keyword == "length") {
            if (e.words.size() != 1) return r.bad(e.line, "length takes samples or seconds (0.3s)");
            if (length_line) return r.bad(e.line, "a second length");
            length_line = e.line;
            length_word = e.words[0];  // read once the rate is known
        } else if (e.keyword == "loop") {
            if (!allow_loop) return r.bad(e.line, "an effect plays once: it takes no loop");
            if (e.words.empty() || e.words.size() > 2) return r.bad(e.line, "loop takes START [END]");
            if (r.loop_line) return r.bad(e.line, "a second loop");
            r.loop_line = e.line;
            // Kept for later, because its times may be in seconds and its default end is the
            // length; both may stand further down in the text.
            loop_e = e;
        } else {
            stages.push_back(e);
        }
    }
    if (!length_line) return fail(err, file, 0, "no length: say how long the sound is (length 6615)");
    if (!parse_time(length_word, r.rate, &r.length) || r.length < 16) {
        return r.bad(length_line, "length takes 16 or more samples, or seconds (0.3s)");
    }
    if (r.loop_line) {
        const element& e = loop_e;
        // Without an END the loop runs to the end of the sound.
        uint32_t a = 0, b = r.length;
        if (!parse_time(e.words[0], r.rate, &a) ||
            (e.words.size() == 2 && !parse_time(e.words[1], r.rate, &b))) {
            return r.bad(e.line, "loop takes START [END] in samples or seconds");
        }
        // Written as a sum so that an end before the start can't wrap around in unsigned
        // arithmetic. In a sound of 6615 samples a loop may start at 6599 at the latest.
        if (b > r.length || a + 16 > b) {
            return r.bad(e.line, "the loop must lie inside the sound and hold 16 samples or more");
        }
        r.looped = true;
        r.loop_start = a;
        r.loop_end = b;
    }
    // A little more than the sound holds: what a loop must look like when
    // it comes back round.
    constexpr uint32_t JOIN = 32;
    // Even a loop that ends at the last sample can then be compared with 32 samples beyond it.
    r.x.assign(r.length + JOIN, 0.0);
    for (const element& e : stages) {
        if (!r.run(e)) return false;
    }

    double peak = 0;
    uint32_t peak_at = 0;
    for (uint32_t i = 0; i < r.length; ++i) {
        if (std::fabs(r.x[i]) > peak) {
            peak = std::fabs(r.x[i]);
            peak_at = i;
        }
    }
    // Ensures that the conversion to bytes stays within 1 to 255. It comes before the fade, so a
    // peak in the faded part counts in full.
    if (peak > 1.0) {
        std::ostringstream m;
        m.precision(3);
        m << "the sound clips: its peak is " << peak << " of full scale at " << r.seconds(peak_at)
          << " s; lower the levels or add 'normalize 0.9'";
        return fail(err, file, 0, m.str());
    }
    if (r.looped) {
        // What follows the loop's end is its beginning again.
        double jump = 0;
        for (uint32_t i = 0; i < JOIN; ++i) {
            jump = std::max(jump, std::fabs(r.x[r.loop_end + i] - r.x[r.loop_start + i]));
        }
        // 0.03 of full scale is just under 4 steps of the 8-bit output.
        if (jump > 0.03) {
            std::ostringstream m;
            m.precision(3);
            m << "the loop does not join: it jumps by " << jump
              << " of full scale; keep the sound steady over the loop (no noise, no bends)";
            return r.bad(r.loop_line, m.str());
        }
    } else {
        // Down to the zero level over the last few milliseconds.
        const uint32_t fade = std::min<uint32_t>(r.length / 4, r.rate / 200);
        for (uint32_t i = 0; i < fade; ++i) {
            // Runs up to exactly 1 at the last sample, where the half cosine reaches 0.
            const double u = double(i + 1) / fade;
            r.x[r.length - fade + i] *= 0.5 + 0.5 * std::cos(PI * u);
        }
        r.x[r.length - 1] = 0;
    }
    // The output is first touched here, so a refused description leaves it as it was.
    out->rate = r.rate;
    out->looped = r.looped;
    out->loop_start = r.loop_start;
    out->loop_end = r.loop_end;
    // Zero means that no voice was tuned, which for the caller is a ratio of 1.
    out->tuning = r.tuning ? r.tuning : 1.0;
    out->samples.resize(r.length);
    for (uint32_t i = 0; i < r.length; ++i) {
        // Scaled by 127 so that both ends fit: -1 gives 1, 0 gives 128 and 1 gives 255.
        out->samples[i] = static_cast<uint8_t>(128 + std::lround(r.x[i] * 127));
    }
    return true;
}

bool sfx_parse(const std::string& text, const std::string& file, sound8* out, tool_error* err) {
    if (!synth_render(text_lines(text), file, false, out, err)) return false;
    // Checked after rendering, so out already holds the sound when this fails; callers must go by
    // the result.
    if (out->rate != SFX_RATE) {
        return fail(err, file, 0, "the game plays effects at 22050 samples per second: rate 22050");
    }
    return true;
}

bool sfx_load(const std::string& path, sound8* out, tool_error* err) {
    std::string bytes;
    if (!read_whole_file(path, &bytes, err)) return false;
    // Only all-lower and all-upper endings count as WAV; any other name is read as a description.
    const bool wav = path.size() > 4 && (path.compare(path.size() - 4, 4, ".wav") == 0 ||
                                         path.compare(path.size() - 4, 4, ".WAV") == 0);
    return wav ? wav_read(bytes, path, out, err) : sfx_parse(bytes, path, out, err);
}

// Both bounds start at the zero level, so the range takes in 128 even if no sample has it, and an
// empty sound gives 128, 128 and a step of 0.
sound_facts sound_measure(const std::vector<uint8_t>& samples) {
    sound_facts f;
    for (size_t i = 0; i < samples.size(); ++i) {
        f.min = std::min(f.min, samples[i]);
        f.max = std::max(f.max, samples[i]);
        if (i) {
            // The bytes are widened to int before the subtraction, so a fall gives a negative
            // number and not a wrapped one.
            f.largest_step = std::max<uint32_t>(f.largest_step, std::abs(samples[i] - samples[i - 1]));
        }
    }
    return f;
}

}  // namespace tool
