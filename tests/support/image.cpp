/*
 * Implements two operations on Image, a raw row comparison and a PPM dump, and a JPEG decoder
 * built on libjpeg whose fatal errors jump back through setjmp/longjmp and become a C++ exception.
 * The decoder writes each scanline straight into the pixel vector as 4-byte BGRX pixels. It then
 * clears the top byte so that its pixels compare byte for byte with grabbed screens.
 */
#include "image.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace flatfour::e2e {

bool Image::SameArea(int x, int y, const Image& other, int other_x, int other_y, int area_width,
                     int area_height) const
{
    // Four bytes a pixel, so an area 1018 pixels wide compares 4072 bytes a row; memcmp also
    // compares the top byte, so both images must keep it 0.
    const auto bytes = static_cast<std::size_t>(area_width) * sizeof(std::uint32_t);
    for (int row = 0; row < area_height; ++row) {
        if (std::memcmp(Row(y + row) + x, other.Row(other_y + row) + other_x, bytes) != 0)
            return false;
    }
    return true;
}

bool Image::WritePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    // Binary PPM: the header, then three bytes per pixel, R, G, B, row by row.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::uint32_t p : pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

namespace {

// libjpeg reports errors through a callback that must not return.
struct ErrorManager {
    // base comes first, so the jpeg_error_mgr pointer that libjpeg hands back is also the address
    // of this struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // Returns into the setjmp of DecodeJpegFile, where setjmp now gives 1.
    std::longjmp(errors->jump, 1);
}

}  // namespace

Image DecodeJpegFile(const std::string& path)
{
    // fclose runs on every way out, thrown errors included.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) throw std::runtime_error("cannot read " + path);
    Image image;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    // Non-zero only after OnError jumped back here, with the message already formatted.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(path + ": " + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    // The defaults are those of the program's decoder, so the pixels match
    // its frames exactly.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    while (info.output_scanline < info.output_height) {
        // Points at row output_scanline of pixels; BGRX fills 4 bytes a pixel, which matches one
        // uint32_t.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels.data() +
                                                  static_cast<std::size_t>(info.output_scanline) *
                                                      static_cast<std::size_t>(image.width));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (std::uint32_t& p : image.pixels) p &= 0xFFFFFF;  // libjpeg fills X with 0xFF
    return image;
}

}  // namespace flatfour::e2e
