// Puts the two eye views of one frame side by side and stores the pair as
// the frame's JPEG file.
//
//   frame_compose RIGHT_EYE.ppm LEFT_EYE.ppm OUT.jpg
//
// The pair is for crossed viewing, so the right eye's view goes in the left
// half.  The file is written with libjpeg in exactly the layout every frame
// shares: baseline, quality 75 with the standard tables, 4:2:0, JFIF 1.01 at
// 96 dots per inch, the four standard Huffman tables, no restart markers and
// no other segment.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ppm.h"

namespace {

constexpr int kViewWidth = 512;
constexpr int kWidth = 2 * kViewWidth;
constexpr int kHeight = 768;

using flatfour::tools::Image;
using flatfour::tools::ReadPpm;

std::vector<unsigned char> Compose(const Image& leftHalf, const Image& rightHalf)
{
    for (const Image* v : {&leftHalf, &rightHalf})
        if (v->width != kViewWidth || v->height != kHeight)
            throw std::runtime_error("each view must be 512 x 768");
    std::vector<unsigned char> out(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const std::size_t viewRow = kViewWidth * 3;
    for (std::size_t y = 0; y < kHeight; ++y) {
        const auto src = y * viewRow;
        const auto dst = y * 2 * viewRow;
        std::copy_n(leftHalf.rgb.begin() + static_cast<std::ptrdiff_t>(src), viewRow,
                    out.begin() + static_cast<std::ptrdiff_t>(dst));
        std::copy_n(rightHalf.rgb.begin() + static_cast<std::ptrdiff_t>(src), viewRow,
                    out.begin() + static_cast<std::ptrdiff_t>(dst + viewRow));
    }
    return out;
}

void WriteJpeg(const std::string& path, std::vector<unsigned char>& rgb)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = FALSE;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = 96;
    cinfo.Y_density = 96;
    cinfo.write_Adobe_marker = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * kWidth * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RIGHT_EYE.ppm LEFT_EYE.ppm OUT.jpg\n", argv[0]);
        return 2;
    }
    try {
        auto pair = Compose(ReadPpm(argv[1]), ReadPpm(argv[2]));
        WriteJpeg(argv[3], pair);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_compose: %s\n", e.what());
        return 1;
    }
    return 0;
}
