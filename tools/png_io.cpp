// SPDX-License-Identifier: GPL-2.0-or-later
// Reading goes through libpng's full interface, so that a palette image
// keeps its indices exactly as stored; writing uses its simple interface.

#include "tools/png_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/common/stdio_file.h"

namespace tool {

namespace {

// Carries the error text across the long jump from on_png_error to png_load. All loads share it,
// so they must not run at the same time.
char png_message[256];

// libpng requires that an error handler never returns. The text is copied first, then control
// jumps back to the setjmp in read_guarded.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    std::snprintf(png_message, sizeof png_message, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr; loading simply goes on.
void on_png_warning(png_structp, png_const_charp) {}

// Everything between the header and the pixels; it may leave by longjmp,
// so it keeps nothing of its own that needs destroying.
void read_body(png_structp png, png_infop info, png_pixels* out,
               std::vector<png_bytep>* rows) {
    // Reads the chunks before the pixel data. The size limits set by png_load take effect here,
    // before any buffer is sized from the header.
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    out->indexed = colour == PNG_COLOR_TYPE_PALETTE;
    const size_t count = static_cast<size_t>(out->width) * out->height;

    if (out->indexed) {
        // Indices of 1, 2 or 4 bits are spread to one per byte, so the buffer is width x height at
        // any depth. The values themselves are not scaled.
        if (depth < 8) png_set_packing(png);
        // Has to come after the transformations are chosen and before rows are read, since it
        // fixes the row layout libpng will write.
        png_read_update_info(png, info);
        out->index.assign(count, 0);
        // The row pointers point into the pixel buffer, which must not be resized until reading is
        // done. With the whole table at hand, png_read_image can also handle interlaced files.
        rows->resize(out->height);
        for (uint32_t y = 0; y < out->height; ++y) {
            (*rows)[y] = out->index.data() + static_cast<size_t>(y) * out->width;
        }
        png_read_image(png, rows->data());
        // Reads on to the end of the file, so damage after the pixels also fails the load.
        png_read_end(png, nullptr);

        png_colorp plte = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &plte, &entries);
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_color_16p unused = nullptr;
        // Transparency is optional and may cover only the first entries of the palette; alphas
        // stays 0 without it. Pixels whose index lies past the alpha list become opaque.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_get_tRNS(png, info, &alpha, &alphas, &unused);
        }
        out->rgba.assign(count * 4, 0);
        for (size_t i = 0; i < count; ++i) {
            const int k = out->index[i];
            // A palette may have fewer entries than the depth allows: with 16 entries, index 16
            // must not be looked up. png_error leaves through the same jump as libpng's own
            // failures.
            if (k >= entries) png_error(png, "a pixel's index lies beyond the palette");
            out->rgba[i * 4 + 0] = plte[k].red;
            out->rgba[i * 4 + 1] = plte[k].green;
            out->rgba[i * 4 + 2] = plte[k].blue;
            out->rgba[i * 4 + 3] = k < alphas ? alpha[k] : 255;
        }
        return;
    }

    // From here each remaining colour type is brought to four 8-bit values per pixel: 16-bit
    // samples are cut to 8, small greys scaled up, a transparent colour turned into alpha, and
    // grey copied to red, green and blue.
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Adds an alpha of 255 to pixels that have none; those with alpha keep it.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out->rgba.assign(count * 4, 0);
    rows->resize(out->height);
    for (uint32_t y = 0; y < out->height; ++y) {
        (*rows)[y] = out->rgba.data() + static_cast<size_t>(y) * out->width * 4;
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
}

// Holds the setjmp in a function of its own, with no local objects to destroy. An error in
// read_body makes setjmp return a second time, now nonzero, and the result is false. The frame
// must still be active when the jump happens, so read_body may be called only from inside it.
bool read_guarded(png_structp png, png_infop info, png_pixels* out,
                  std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    read_body(png, info, out, rows);
    return true;
}

}  // namespace

bool png_load(const std::string& path, png_pixels* out, tool_error* err) {
    std::FILE* f = stdio_file_open(path.c_str());
    if (!f) return fail(err, path, 0, std::string("cannot read: ") + std::strerror(errno));
    uint8_t sig[8] = {};
    // A file shorter than 8 bytes is refused here as well. These bytes are now consumed, so libpng
    // is told below to skip the signature.
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(f);
        return fail(err, path, 0, "not a PNG file");
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                             on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Covers both failures: png may itself be null, which libpng's destroy call accepts.
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(f);
        return fail(err, path, 0, "out of memory");
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    // Images here are small; a huge one is a damaged file, not a picture.
    png_set_user_limits(png, 1 << 15, 1 << 16);
    // Lives here, outside the jump, so that it is destroyed normally whether or not reading fails.
    std::vector<png_bytep> rows;
    *out = png_pixels{};
    png_message[0] = 0;
    const bool ok = read_guarded(png, info, out, &rows);
    // Runs on success and failure alike. The message remains usable afterwards because it was
    // copied out of libpng.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) return fail(err, path, 0, std::string("damaged PNG: ") + png_message);
    return true;
}

// Expects width x height bytes in index and 1024 in palette_rgba, four for each of the 256
// entries.
bool png_save_indexed(const std::string& path, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& index,
                      const std::vector<uint8_t>& palette_rgba, tool_error* err) {
    png_image image;
    // libpng's simple interface wants the structure cleared, with only the version and the image's
    // description filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = 256;
    // The second zero is the row stride, meaning rows follow each other without padding.
    if (!png_image_write_to_file(&image, path.c_str(), 0, index.data(), 0,
                                 palette_rgba.data())) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail(err, path, 0, "cannot write PNG: " + why);
    }
    return true;
}

namespace {

// Shared by the two savers below. The format sets how many bytes libpng takes per pixel, 4 for
// RGBA and 3 for RGB, so pixels must be width x height times that.
bool save_true_colour(const std::string& path, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& pixels, uint32_t format,
                      tool_error* err) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // No colour map is passed, as the pixels carry their own colours.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail(err, path, 0, "cannot write PNG: " + why);
    }
    return true;
}

}  // namespace

bool png_save_rgba(const std::string& path, uint32_t width, uint32_t height,
                   const std::vector<uint8_t>& rgba, tool_error* err) {
    return save_true_colour(path, width, height, rgba, PNG_FORMAT_RGBA, err);
}

bool png_save_rgb(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& rgb, tool_error* err) {
    return save_true_colour(path, width, height, rgb, PNG_FORMAT_RGB, err);
}

}  // namespace tool
