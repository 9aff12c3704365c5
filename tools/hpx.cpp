// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/hpx.h"

#include <cstdio>

namespace tool {

image8 image_blank(uint16_t width, uint16_t height) {
    image8 im;
    im.width = width;
    im.height = height;
    im.index.assign(static_cast<size_t>(width) * height, 0);
    im.opaque.assign(static_cast<size_t>(width) * height, 0);
    return im;
}

namespace {

void put_u16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A stretch of equal pixels inside a longer opaque span becomes a fill run
// from this length on. A run costs the blitters about as much as copying
// some dozens of pixels, and a fill in the middle of a span cuts its
// literal run in two, so it pays only when long. A span of one colour is a
// fill whatever its length: that adds no run.
constexpr uint32_t FILL_FROM = 64;

// `n` pixels as runs of at most `cap`, of nearly equal lengths (so that
// 128 opaque pixels are two literals of 64, not 127 and 1): `emit` gets
// each piece's offset and length.
template <class F>
void split_even(uint32_t n, uint32_t cap, F&& emit) {
    if (n == 0) return;
    const uint32_t pieces = (n + cap - 1) / cap;
    uint32_t at = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint32_t len = n / pieces + (i < n % pieces ? 1 : 0);
        emit(at, len);
        at += len;
    }
}

void put_literal(const uint8_t* px, uint32_t n, std::string& out) {
    split_even(n, 127, [&](uint32_t at, uint32_t len) {
        out += static_cast<char>(len);
        out.append(reinterpret_cast<const char*>(px + at), len);
    });
}

void put_fill(uint8_t colour, uint32_t n, std::string& out) {
    split_even(n, 128, [&](uint32_t, uint32_t len) {
        out += static_cast<char>(static_cast<uint8_t>(256 - len));
        out += static_cast<char>(colour);
    });
}

// One opaque span: literal runs as long as they can be, cut only for the
// long stretches of one colour that go into fills.
void encode_span(const uint8_t* px, uint32_t len, std::string& out) {
    uint32_t literal_from = 0;
    for (uint32_t i = 0; i < len;) {
        uint32_t same = 1;
        while (i + same < len && px[i + same] == px[i]) ++same;
        if (same >= FILL_FROM || same == len) {
            put_literal(px + literal_from, i - literal_from, out);
            put_fill(px[i], same, out);
            literal_from = i + same;
        }
        i += same;
    }
    put_literal(px + literal_from, len - literal_from, out);
}

// One row's runs: skips for the transparent stretches, the opaque spans
// between them as above. Without `full_rows` a row ends after its last
// opaque pixel, since the blitters leave the rest of a short row alone;
// with it, trailing skips account for every pixel, as rle_to_raw needs.
void encode_row(const uint8_t* index, const uint8_t* opaque, uint32_t width,
                bool full_rows, std::string& out) {
    uint32_t x = 0;
    while (x < width) {
        uint32_t n = 0;
        if (!opaque[x]) {
            while (x + n < width && !opaque[x + n]) ++n;
            x += n;
            if (x == width && !full_rows) break;
            for (; n > 0;) {
                const uint32_t step = n > 255 ? 255 : n;
                out += '\0';
                out += static_cast<char>(step);
                n -= step;
            }
            continue;
        }
        while (x + n < width && opaque[x + n]) ++n;
        encode_span(index + x, n, out);
        x += n;
    }
    out += '\0';
    out += '\0';
}

}  // namespace

std::string hpx_encode(const image8& image, bool full_rows) {
    std::string out;
    put_u16(out, image.width);
    put_u16(out, image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        const size_t at = static_cast<size_t>(y) * image.width;
        encode_row(image.index.data() + at, image.opaque.data() + at, image.width, full_rows,
                   out);
    }
    return out;
}

bool hpx_decode(const uint8_t* data, size_t size, image8* out, bool* full_rows,
                std::string* why) {
    if (size < 4) {
        *why = "shorter than its 4-byte header";
        return false;
    }
    const uint16_t width = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const uint16_t height = static_cast<uint16_t>(data[2] | (data[3] << 8));
    // Checked before the pixels are allocated: every row ends with a
    // 2-byte pair, so a short entry cannot claim many rows, and the picture
    // the tools draw stays of a size a machine can hold.
    if ((size - 4) / 2 < height) {
        *why = "claims " + std::to_string(height) + " rows, but its " + std::to_string(size - 4) +
               " bytes of rows hold at most " + std::to_string((size - 4) / 2);
        return false;
    }
    if (static_cast<uint64_t>(width) * height > HPX_MAX_PIXELS) {
        *why = std::to_string(width) + " x " + std::to_string(height) + " is too large to draw";
        return false;
    }
    *out = image_blank(width, height);
    bool full = true;
    size_t p = 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t x = 0;
        uint8_t* index = out->index.data() + static_cast<size_t>(y) * width;
        uint8_t* opaque = out->opaque.data() + static_cast<size_t>(y) * width;
        const std::string row = "row " + std::to_string(y);
        for (;;) {
            if (p >= size) {
                *why = row + " runs past the end of the data";
                return false;
            }
            const uint8_t b = data[p++];
            if (b == 0) {
                if (p >= size) {
                    *why = row + " runs past the end of the data";
                    return false;
                }
                const uint8_t n = data[p++];
                if (n == 0) break;
                if (x + n > width) {
                    *why = row + " is wider than the image";
                    return false;
                }
                x += n;
            } else if (b < 128) {
                if (x + b > width) {
                    *why = row + " is wider than the image";
                    return false;
                }
                if (size - p < b) {
                    *why = row + " runs past the end of the data";
                    return false;
                }
                for (uint32_t i = 0; i < b; ++i) {
                    index[x + i] = data[p + i];
                    opaque[x + i] = 1;
                }
                p += b;
                x += b;
            } else {
                const uint32_t n = 256u - b;
                if (x + n > width) {
                    *why = row + " is wider than the image";
                    return false;
                }
                if (p >= size) {
                    *why = row + " runs past the end of the data";
                    return false;
                }
                for (uint32_t i = 0; i < n; ++i) {
                    index[x + i] = data[p];
                    opaque[x + i] = 1;
                }
                ++p;
                x += n;
            }
        }
        if (x != width) full = false;
    }
    if (p != size) {
        *why = std::to_string(size - p) + " bytes follow the last row";
        return false;
    }
    *full_rows = full;
    return true;
}

bool image_from_png(const png_pixels& png, const palette* pal,
                    const std::string& file, image8* out, tool_error* err) {
    if (png.width == 0 || png.height == 0 || png.width > 65535 || png.height > 65535) {
        return fail(err, file, 0, "an image must be 1 to 65535 pixels wide and high");
    }
    if (!pal && !png.indexed) {
        return fail(err, file, 0, "a true-colour PNG needs the palette to be read");
    }
    *out = image_blank(static_cast<uint16_t>(png.width), static_cast<uint16_t>(png.height));
    const size_t count = static_cast<size_t>(png.width) * png.height;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = &png.rgba[i * 4];
        const auto where = [&] {
            return "pixel (" + std::to_string(i % png.width) + ", " +
                   std::to_string(i / png.width) + ")";
        };
        if (c[3] == 0) continue;
        if (c[3] != 255) {
            return fail(err, file, 0, where() + " is partly transparent (alpha " +
                                          std::to_string(c[3]) + "); use 0 or 255");
        }
        out->opaque[i] = 1;
        if (!pal) {
            out->index[i] = png.index[i];
            continue;
        }
        const int prefer = png.indexed ? png.index[i] : -1;
        if (!palette_match(*pal, c[0], c[1], c[2], prefer, &out->index[i])) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c[0], c[1], c[2]);
            return fail(err, file, 0, where() + " has the colour " + hex +
                                          ", which is not in the palette");
        }
    }
    return true;
}

bool image_load_png(const std::string& path, const palette* pal, image8* out,
                    tool_error* err) {
    png_pixels png;
    if (!png_load(path, &png, err)) return false;
    return image_from_png(png, pal, path, out, err);
}

bool image_save_png(const std::string& path, const image8& image,
                    const palette& pal, tool_error* err) {
    bool used[256] = {};
    bool clear = false;
    for (size_t i = 0; i < image.index.size(); ++i) {
        if (image.opaque[i]) {
            used[image.index[i]] = true;
        } else {
            clear = true;
        }
    }
    int key = -1;
    if (clear) {
        for (int k = 255; k >= 0 && key < 0; --k) {
            if (!used[k]) key = k;
        }
    }
    if (clear && key < 0) {
        const std::vector<uint8_t> colours = palette_rgba(pal);
        std::vector<uint8_t> rgba(image.index.size() * 4);
        for (size_t i = 0; i < image.index.size(); ++i) {
            for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = colours[image.index[i] * 4 + c];
            rgba[i * 4 + 3] = image.opaque[i] ? 255 : 0;
        }
        return png_save_rgba(path, image.width, image.height, rgba, err);
    }
    std::vector<uint8_t> index = image.index;
    for (size_t i = 0; i < index.size(); ++i) {
        if (!image.opaque[i]) index[i] = static_cast<uint8_t>(key);
    }
    return png_save_indexed(path, image.width, image.height, index,
                            palette_rgba(pal, key), err);
}

}  // namespace tool
