// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/ico.h"

#include <zlib.h>

#include <algorithm>

namespace tool {

namespace {

void put16(std::string* s, uint32_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void put32(std::string* s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
void put32_be(std::string* s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<char>(v >> shift & 0xFF));
}

// `type` must have four characters. The checksum covers the type and the data but not the length
// in front of them.
void png_chunk(std::string* s, const char* type, const std::string& data) {
    put32_be(s, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    s->append(body);
    put32_be(s, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                          static_cast<uInt>(body.size()))));
}

// A true-colour PNG with opacity, every row unfiltered.
std::string png_rgba(const std::vector<uint8_t>& rgba, uint32_t size) {
    std::string raw;
    for (uint32_t y = 0; y < size; ++y) {
        // Each PNG row starts with a filter byte, and 0 means unfiltered. A size of 256 gives rows
        // of 1 + 1024 bytes.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(rgba.data()) + y * size * 4, size * 4);
    }
    // `packed_size` goes in as the room available, the worst case for this input, and comes back
    // as the bytes really used, to which the string is then cut.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packed_size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32_be(&header, size);
    put32_be(&header, size);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    png_chunk(&png, "IHDR", header);
    png_chunk(&png, "IDAT", packed);
    png_chunk(&png, "IEND", "");
    return png;
}

// An icon bitmap: its header (twice the height, for the colour rows and
// the mask's), the colour rows bottom up as BGRA, then the mask of the
// transparent pixels, one bit each, rows padded to 32 bits.
std::string bitmap_bgra(const std::vector<uint8_t>& rgba, uint32_t size) {
    std::string b;
    put32(&b, 40);
    put32(&b, size);
    put32(&b, size * 2);
    put16(&b, 1);   // planes
    put16(&b, 32);  // bits a pixel
    // Six zero fields, the first of them meaning no compression, fill the 16 bytes written so far
    // up to the 40 declared.
    for (int i = 0; i < 6; ++i) put32(&b, 0);
    // The test comes before the decrement, so the unsigned counter runs from `size - 1` down to 0
    // and stops without wrapping into the body.
    for (uint32_t row = size; row-- > 0;) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(row * size + x) * 4];
            b.push_back(static_cast<char>(p[2]));
            b.push_back(static_cast<char>(p[1]));
            b.push_back(static_cast<char>(p[0]));
            b.push_back(static_cast<char>(p[3]));
        }
    }
    // Whole 32-bit groups, in bytes: 16 pixels take 4 bytes a row and 48 take 8.
    const uint32_t mask_row = (size + 31) / 32 * 4;
    for (uint32_t row = size; row-- > 0;) {
        std::string bits(mask_row, '\0');
        for (uint32_t x = 0; x < size; ++x) {
            // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1. Partly
            // transparent pixels stay unmasked and rely on their alpha.
            if (rgba[(row * size + x) * 4 + 3] == 0) bits[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
        b += bits;
    }
    return b;
}

}  // namespace

// Fits the picture into a `size` x `size` RGBA square, keeping its proportions and centring it on
// transparent pixels. Small pictures grow by a whole factor, so their pixels stay sharp; larger
// ones are averaged down.
std::vector<uint8_t> ico_fit(const png_pixels& im, uint32_t size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    const uint32_t longer = std::max(im.width, im.height);
    if (longer == 0) return out;
    if (longer <= size) {
        // A 20 x 10 picture in a 48 square gets k = 2, becoming 40 x 20 with 4 columns free on the
        // left and 14 rows above.
        const uint32_t k = size / longer;
        const uint32_t left = (size - im.width * k) / 2, top = (size - im.height * k) / 2;
        for (uint32_t y = 0; y < im.height * k; ++y) {
            for (uint32_t x = 0; x < im.width * k; ++x) {
                const uint8_t* p = &im.rgba[((y / k) * im.width + x / k) * 4];
                std::copy(p, p + 4, &out[((top + y) * size + left + x) * 4]);
            }
        }
        return out;
    }
    // Reduced: each new pixel covers longer / size old ones a side; the
    // old pixels count by how much of them lies under it.
    const uint32_t w = std::max<uint32_t>(1, im.width * size / longer);
    // A very flat picture would round to no rows at all: 1000 x 10 into 16 gives 160 / 1000 = 0,
    // raised to 1.
    const uint32_t h = std::max<uint32_t>(1, im.height * size / longer);
    const uint32_t left = (size - w) / 2, top = (size - h) / 2;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // The new pixel spans [x * longer, (x + 1) * longer) in units
            // of 1 / size of an old pixel.
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // With `longer` 100 and `size` 16, new pixel 1 spans 100 to 200. Old pixel 6 spans 96
            // to 112 and counts 12, pixels 7 to 11 count 16 each, and pixel 12 counts 8, together
            // 100.
            const uint32_t x0 = x * longer, x1 = (x + 1) * longer;
            const uint32_t y0 = y * longer, y1 = (y + 1) * longer;
            for (uint32_t oy = y0 / size; oy < std::min(im.height, (y1 + size - 1) / size); ++oy) {
                const uint32_t cy = std::min(y1, (oy + 1) * size) - std::max(y0, oy * size);
                for (uint32_t ox = x0 / size; ox < std::min(im.width, (x1 + size - 1) / size); ++ox) {
                    const uint32_t cx = std::min(x1, (ox + 1) * size) - std::max(x0, ox * size);
                    const uint8_t* p = &im.rgba[(oy * im.width + ox) * 4];
                    const double cover = static_cast<double>(cx) * cy;
                    // Colours are weighted by opacity as well as cover, so the hidden colour of a
                    // transparent pixel does not tint the edges. Opaque red and transparent black
                    // in equal parts give pure red at alpha 128.
                    const double weight = cover * p[3];
                    for (int c = 0; c < 3; ++c) sum[c] += weight * p[c];
                    sum[3] += weight;
                    // The cover is summed, not taken as `longer` squared, because a side raised to
                    // 1 can reach past the picture, where the loops are clipped.
                    area += cover;
                }
            }
            uint8_t* q = &out[((top + y) * size + left + x) * 4];
            // Without any opacity there is no colour to divide out, and the pixel stays zero.
            if (sum[3] > 0) {
                for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(sum[c] / sum[3] + 0.5);
            }
            q[3] = static_cast<uint8_t>(sum[3] / area + 0.5);
        }
    }
    return out;
}

std::string ico_encode(const png_pixels& im) {
    std::vector<std::string> images;
    for (const uint32_t size : ICO_SIZES) {
        const std::vector<uint8_t> rgba = ico_fit(im, size);
        images.push_back(size >= 256 ? png_rgba(rgba, size) : bitmap_bgra(rgba, size));
    }
    const uint32_t count = static_cast<uint32_t>(images.size());
    std::string ico;
    put16(&ico, 0);
    put16(&ico, 1);  // an icon, not a cursor
    put16(&ico, count);
    // Image data begins after the 6-byte header and 16 bytes for each entry, at 54 for three
    // images. The offset then grows by each length, so the images must be appended in directory
    // order.
    uint32_t offset = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = ICO_SIZES[i];
        ico.push_back(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
        ico.push_back(static_cast<char>(size >= 256 ? 0 : size));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        put16(&ico, 1);   // planes
        put16(&ico, 32);  // bits a pixel
        put32(&ico, static_cast<uint32_t>(images[i].size()));
        put32(&ico, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images) ico += image;
    return ico;
}

bool ico_from_png(const std::string& path, std::string* ico, tool_error* err) {
    png_pixels im;
    if (!png_load(path, &im, err)) return false;
    // `ico_fit` would turn an empty picture into a blank square, so it is refused here, before
    // `ico` is touched.
    if (im.width == 0 || im.height == 0) return fail(err, path, 0, "the image is empty");
    *ico = ico_encode(im);
    return true;
}

}  // namespace tool
