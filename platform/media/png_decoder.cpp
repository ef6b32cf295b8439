// PNG through libpng. libpng reports a fatal error by calling our error function, which must not
// return; it longjmps back to the setjmp in the step that called into libpng. Those steps hold no C++
// object with a destructor and keep everything they change in the PngDecoder they are given, so the jump
// skips no clean-up. Pixel memory is taken outside them, after the size checks. Samples are taken as
// stored (no gamma conversion), 16-bit ones rounded to 8 bits.
#include "platform/media/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Ancillary chunks (text, profiles) may not take more memory than this each.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u << 20;

struct PngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  char message[200] = {};
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

void FailPng(png_structp png, png_const_charp message) {
  auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
  std::snprintf(decoder->message, sizeof decoder->message, "%s", message);
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
  if (count > decoder->size - decoder->pos) png_error(png, "read beyond end of data");
  std::memcpy(out, decoder->data + decoder->pos, count);
  decoder->pos += count;
}

// Reads the header and sets the conversions to 8-bit RGBA.
bool ReadHeader(PngDecoder& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &d, ReadPngBytes);
  png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(d.png, kMaxPngChunkBytes);
  png_read_info(d.png, d.info);
  d.width = png_get_image_width(d.png, d.info);
  d.height = png_get_image_height(d.png, d.info);
  const int colorType = png_get_color_type(d.png, d.info);
  png_set_expand(d.png);  // palette to RGB, grey below 8 bits to 8, transparency chunk to alpha
  png_set_scale_16(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(d.png, d.info, PNG_INFO_tRNS)) {
    png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  return true;
}

bool ReadRows(PngDecoder& d, png_bytepp rows) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_image(d.png, rows);
  png_read_end(d.png, nullptr);
  return true;
}

bool SizeAllowed(png_uint_32 width, png_uint_32 height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<std::size_t>(width) * height <= kMaxImagePixels;
}

std::string TooLarge(png_uint_32 width, png_uint_32 height) {
  return "PNG image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

png_uint_32 BigEndian32(const std::uint8_t* p) {
  return (png_uint_32{p[0]} << 24) | (png_uint_32{p[1]} << 16) | (png_uint_32{p[2]} << 8) | p[3];
}

}  // namespace

bool ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  const png_uint_32 w = BigEndian32(bytes.data() + 16), h = BigEndian32(bytes.data() + 20);
  if (w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  // The size stands in the first chunk, IHDR, which is where ReadPngSize (and so the callers' memory
  // bounds) look for it: a file with another chunk first is refused. libpng would refuse an oversized
  // picture only as "invalid".
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    error = "bad PNG: the header chunk (IHDR) does not come first";
    return false;
  }
  {
    const png_uint_32 width = BigEndian32(bytes.data() + 16), height = BigEndian32(bytes.data() + 20);
    if (width != 0 && height != 0 && !SizeAllowed(width, height)) {
      error = TooLarge(width, height);
      return false;
    }
  }
  PngDecoder d;
  d.data = bytes.data();
  d.size = bytes.size();
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, FailPng, IgnorePngWarning);
  if (d.png != nullptr) d.info = png_create_info_struct(d.png);
  if (d.png == nullptr || d.info == nullptr) {
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    error = "bad PNG: out of memory";
    return false;
  }
  bool ok = ReadHeader(d);
  if (ok && !SizeAllowed(d.width, d.height)) {
    error = TooLarge(d.width, d.height);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    return false;
  }
  std::vector<std::uint8_t> pixels;
  if (ok) {
    if (png_get_rowbytes(d.png, d.info) != static_cast<std::size_t>(d.width) * 4) {
      std::snprintf(d.message, sizeof d.message, "unexpected row layout");
      ok = false;
    } else {
      pixels.resize(static_cast<std::size_t>(d.width) * d.height * 4);
      std::vector<png_bytep> rows(d.height);
      for (png_uint_32 y = 0; y < d.height; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * d.width * 4;
      ok = ReadRows(d, rows.data());
    }
  }
  png_destroy_read_struct(&d.png, &d.info, nullptr);
  if (!ok) {
    error = std::string("bad PNG: ") + d.message;
    return false;
  }
  image.width = static_cast<int>(d.width);
  image.height = static_cast<int>(d.height);
  image.rgba = std::move(pixels);
  return true;
}
