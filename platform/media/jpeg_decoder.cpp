// JPEG through libjpeg. libjpeg reports fatal errors by calling error_exit, which must not return; ours
// longjmps back to the setjmp in the step that called into libjpeg. Those steps hold no C++ object with
// a destructor, and everything they change lives in the JpegDecoder they are given, so the jump skips
// no clean-up and leaves no stale local. Pixel memory is taken outside them, after the size checks.
#include "platform/media/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Progressive files may hold any number of scans, each a pass over the whole image; real files have
// a dozen or so, so a few hundred leaves room while bounding the time a hostile file can take.
constexpr int kMaxJpegScans = 256;

struct JpegDecoder {
  jpeg_error_mgr errorManager;  // first member: libjpeg hands us back this address as info->err
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated = false;
  jpeg_decompress_struct info;
  jpeg_progress_mgr progress;
  bool created = false;
};

JpegDecoder& DecoderOf(j_common_ptr info) { return *reinterpret_cast<JpegDecoder*>(info->err); }

void FailJpeg(j_common_ptr info) {
  JpegDecoder& decoder = DecoderOf(info);
  info->err->format_message(info, decoder.message);
  std::longjmp(decoder.jump, 1);
}

// Warnings are not printed; a file that ends early is remembered (should a source other than ours
// report it), because libjpeg then fills the rest of the picture with grey and calls the decode a
// success.
void NoteJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  if (info->err->msg_code == JWRN_JPEG_EOF) DecoderOf(info).truncated = true;
}

void LimitScans(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
    JpegDecoder& decoder = DecoderOf(info);
    std::snprintf(decoder.message, sizeof decoder.message, "too many scans");
    std::longjmp(decoder.jump, 1);
  }
}

// Called when libjpeg wants bytes past the end of the file. The memory source would hand it an end
// marker and let it go on: a picture cut short would then be decoded in full (its missing part grey),
// and a header that claims a large picture costs the whole decode for a file of a few bytes. The
// decode stops here instead.
boolean EndOfData(j_decompress_ptr info) {
  JpegDecoder& decoder = DecoderOf(reinterpret_cast<j_common_ptr>(info));
  std::snprintf(decoder.message, sizeof decoder.message, "the file ends before the picture does");
  std::longjmp(decoder.jump, 1);
}

bool ReadHeader(JpegDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  if (setjmp(decoder.jump)) return false;
  jpeg_create_decompress(&decoder.info);
  decoder.created = true;
  decoder.info.progress = &decoder.progress;
  jpeg_mem_src(&decoder.info, data, static_cast<unsigned long>(size));
  decoder.info.src->fill_input_buffer = EndOfData;
  jpeg_read_header(&decoder.info, TRUE);
  return true;
}

bool StartDecoding(JpegDecoder& decoder) {
  if (setjmp(decoder.jump)) return false;
  decoder.info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&decoder.info);
  return true;
}

bool ReadRows(JpegDecoder& decoder, std::uint8_t* pixels, std::size_t stride) {
  if (setjmp(decoder.jump)) return false;
  while (decoder.info.output_scanline < decoder.info.output_height) {
    JSAMPROW row = pixels + decoder.info.output_scanline * stride;
    if (jpeg_read_scanlines(&decoder.info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&decoder.info);
  return true;
}

bool Destroy(JpegDecoder& decoder) {
  if (setjmp(decoder.jump)) return false;
  if (decoder.created) jpeg_destroy_decompress(&decoder.info);
  decoder.created = false;
  return true;
}

bool SizeAllowed(JDIMENSION width, JDIMENSION height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<std::size_t>(width) * height <= kMaxImagePixels;
}

}  // namespace

bool ReadJpegSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  JpegDecoder decoder{};
  decoder.info.err = jpeg_std_error(&decoder.errorManager);
  decoder.errorManager.error_exit = FailJpeg;
  decoder.errorManager.emit_message = NoteJpegMessage;
  decoder.progress.progress_monitor = LimitScans;
  const bool ok = ReadHeader(decoder, bytes.data(), bytes.size()) && decoder.info.image_width <= JDIMENSION{1} << 30 &&
                  decoder.info.image_height <= JDIMENSION{1} << 30;
  width = ok ? static_cast<int>(decoder.info.image_width) : 0;
  height = ok ? static_cast<int>(decoder.info.image_height) : 0;
  Destroy(decoder);
  return ok;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  JpegDecoder decoder{};
  decoder.info.err = jpeg_std_error(&decoder.errorManager);
  decoder.errorManager.error_exit = FailJpeg;
  decoder.errorManager.emit_message = NoteJpegMessage;
  decoder.progress.progress_monitor = LimitScans;

  bool ok = ReadHeader(decoder, bytes.data(), bytes.size());
  if (ok && !SizeAllowed(decoder.info.image_width, decoder.info.image_height)) {
    error = "JPEG image too large (" + std::to_string(decoder.info.image_width) + " x " +
            std::to_string(decoder.info.image_height) + ")";
    Destroy(decoder);
    return false;
  }
  ok = ok && StartDecoding(decoder);
  std::vector<std::uint8_t> pixels;
  if (ok) {
    if (decoder.info.output_components != 4 || !SizeAllowed(decoder.info.output_width, decoder.info.output_height)) {
      std::snprintf(decoder.message, sizeof decoder.message, "unexpected output layout");
      ok = false;
    } else {
      pixels.resize(static_cast<std::size_t>(decoder.info.output_width) * decoder.info.output_height * 4);
      ok = ReadRows(decoder, pixels.data(), static_cast<std::size_t>(decoder.info.output_width) * 4);
    }
  }
  if (ok && decoder.truncated) {
    std::snprintf(decoder.message, sizeof decoder.message, "the file ends before the picture does");
    ok = false;
  }
  const int width = static_cast<int>(decoder.info.output_width);
  const int height = static_cast<int>(decoder.info.output_height);
  Destroy(decoder);
  if (!ok) {
    error = std::string("bad JPEG: ") + decoder.message;
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgba = std::move(pixels);
  return true;
}
