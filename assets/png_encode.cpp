// PNG encoding through libpng's write callbacks.
#include "assets/png_encode.h"

#include <png.h>

#include <stdexcept>

namespace assets {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// The output goes into a string, so there is nothing to flush.
void NoFlush(png_structp) {}

}  // namespace

std::string EncodePng(const Image& image) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("libpng: cannot create a writer");
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; both structures are freed before the exception
  // leaves, also when the info struct could not be made.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: encoding failed");
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Maximum zlib compression, trading encoding time for smaller files.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  const auto& pixels = image.Pixels();
  for (int y = 0; y < image.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * image.Width() * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace assets
