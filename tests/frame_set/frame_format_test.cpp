// The stored frame files, marker by marker: every one must be the same kind
// of baseline JFIF file, down to identical tables.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame_set.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// `body` is a non-owning view into the frame's bytes.
struct Segment {
    std::uint8_t marker;
    Bytes body;  // after the length field
};

struct Parsed {
    std::vector<Segment> segments;  // SOI first, up to and including SOS
    Bytes scan;                     // entropy-coded data after SOS
    // Offset where the scan stopped: the first 0xFF not followed by 0x00.
    std::size_t eoiAt = 0;
    std::string error;
};

// After SOI, each segment is 0xFF, a marker byte and a big-endian length that counts its own two
// bytes, e.g. FF DB 00 43 gives a length of 67, a 65-byte body and an advance of 69; parsing stops
// after SOS.
Parsed Parse(Bytes f)
{
    Parsed p;
    // A file needs at least the SOI marker plus room for one marker header.
    if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8) {
        p.error = "no SOI";
        return p;
    }
    p.segments.push_back({0xD8, {}});
    std::size_t at = 2;
    for (;;) {
        // Guarantees the marker and both length bytes lie inside the file.
        if (at + 4 > f.size() || f[at] != 0xFF) {
            p.error = "bad marker at " + std::to_string(at);
            return p;
        }
        const std::uint8_t m = f[at + 1];
        const std::size_t len = static_cast<std::size_t>(f[at + 2] << 8 | f[at + 3]);
        // A length below 2 would leave a negative body size.
        if (len < 2 || at + 2 + len > f.size()) {
            p.error = "bad length at " + std::to_string(at);
            return p;
        }
        p.segments.push_back({m, f.subspan(at + 4, len - 2)});
        at += 2 + len;
        // 0xDA is SOS; entropy-coded data follows it.
        if (m == 0xDA) break;
    }
    // The scan runs to the first marker that is not a stuffed 0xFF 0x00.
    std::size_t end = at;
    while (end + 1 < f.size() && !(f[end] == 0xFF && f[end + 1] != 0x00)) ++end;
    p.scan = f.subspan(at, end - at);
    // When no marker ends the scan, the loop stops at the last byte, so the test's end-of-image
    // check fails.
    p.eoiAt = end;
    return p;
}

// Annex K example tables in natural order, and the zigzag order in which a
// DQT segment stores them.
constexpr std::array<int, 64> kLuminance{
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance{
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr std::array<int, 64> kZigzag{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The first byte is the table id with 8-bit precision, then 64 entries in zigzag order, each
// halved with halves rounded up and floored at 1. E.g. k = 2 gives kZigzag[2] = 8, kLuminance[8] =
// 12, then (600 + 50) / 100 = 6, and 11 gives 6.
std::vector<std::uint8_t> ExpectedDqt(int id, const std::array<int, 64>& table)
{
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(id)};
    for (int k = 0; k < 64; ++k) {
        const int q =
            (table[static_cast<std::size_t>(kZigzag[static_cast<std::size_t>(k)])] * 50 + 50) / 100;
        out.push_back(static_cast<std::uint8_t>(q < 1 ? 1 : q));
    }
    return out;
}

// The typical Huffman tables of Annex K: the code-length counts are written
// out here, the symbol lists come from libjpeg's copy of the same tables
// (their opening symbols are checked against the standard below).
std::vector<std::uint8_t> ExpectedDht(int classAndId)
{
    // A compressor is built only so that jpeg_set_defaults fills in libjpeg's standard tables; it
    // is destroyed before returning.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    const int id = classAndId & 0x0F;
    // A high nibble of 0 picks a DC table and 1 an AC table; the low nibble is the table number.
    const JHUFF_TBL* t = (classAndId >> 4) ? c.ac_huff_tbl_ptrs[id] : c.dc_huff_tbl_ptrs[id];
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(classAndId)};
    int count = 0;
    // libjpeg keeps the counts for code lengths 1 to 16 in bits[1..16].
    for (int i = 1; i <= 16; ++i) {
        out.push_back(t->bits[i]);
        count += t->bits[i];
    }
    // The symbol list is as long as all the counts added together.
    for (int i = 0; i < count; ++i) out.push_back(t->huffval[i]);
    jpeg_destroy_compress(&c);
    return out;
}

// Copies a view into a vector so gtest compares and prints contents.
std::vector<std::uint8_t> Vec(Bytes b)
{
    return {b.begin(), b.end()};
}

TEST(FrameFormat, EveryFileHasTheStoredMarkerLayout)
{
    const std::array<std::uint8_t, 16> dcLumBits{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::array<std::uint8_t, 16> acLumBits{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
    const std::array<std::uint8_t, 16> dcChrBits{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    const std::array<std::uint8_t, 16> acChrBits{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
    const std::vector<std::uint8_t> acLumStart{0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12};
    const std::vector<std::uint8_t> acChrStart{0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21};
    // JFIF identifier with its terminator, version 1.1, density units 1, 96 by 96, no thumbnail.
    const std::vector<std::uint8_t> app0{'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0};
    // Precision 8, height 768, width 1024, three components with id, sampling byte and
    // quantization table each; only component 1 is sampled 0x22.
    const std::vector<std::uint8_t> sof0{
        8, 768 >> 8, 768 & 0xFF, 1024 >> 8, 1024 & 0xFF, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    // Three components with their table selectors, spectral range 0 to 63 and no successive
    // approximation.
    const std::vector<std::uint8_t> sos{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    const std::vector<std::uint8_t> markers{0xD8, 0xE0, 0xDB, 0xDB, 0xC0,
                                            0xC4, 0xC4, 0xC4, 0xC4, 0xDA};

    for (int f = 1; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Bytes file = flatfour::FrameJpeg(f);
        const Parsed p = Parse(file);
        // ASSERT ends this frame's checks at once, since the indexing below needs every segment.
        ASSERT_EQ(p.error, "");
        std::vector<std::uint8_t> seen;
        for (const Segment& s : p.segments) seen.push_back(s.marker);
        ASSERT_EQ(seen, markers);

        EXPECT_EQ(Vec(p.segments[1].body), app0);
        EXPECT_EQ(Vec(p.segments[2].body), ExpectedDqt(0, kLuminance));
        EXPECT_EQ(Vec(p.segments[3].body), ExpectedDqt(1, kChrominance));
        EXPECT_EQ(Vec(p.segments[4].body), sof0);
        const std::array<int, 4> dhtIds{0x00, 0x10, 0x01, 0x11};
        const std::array<const std::array<std::uint8_t, 16>*, 4> bits{&dcLumBits, &acLumBits,
                                                                      &dcChrBits, &acChrBits};
        for (std::size_t i = 0; i < 4; ++i) {
            const Bytes body = p.segments[5 + i].body;
            EXPECT_EQ(Vec(body), ExpectedDht(dhtIds[i]));
            // Makes sure the subspans below stay inside the body.
            ASSERT_GE(body.size(), 17u + 8u);
            EXPECT_EQ(Vec(body.subspan(1, 16)), Vec(*bits[i]));
            if (i == 0 || i == 2) {
                EXPECT_EQ(body.size(), 17u + 12u);
                // A DC table here lists exactly the 12 symbols 0 to 11 in order.
                for (std::size_t v = 0; v < 12; ++v) EXPECT_EQ(body[17 + v], v);
            } else {
                // 162 symbols, the sum of acLumBits: 0+2+1+3+3+2+4+3+5+5+4+4+0+0+1+125.
                EXPECT_EQ(body.size(), 17u + 162u);
                EXPECT_EQ(Vec(body.subspan(17, 8)), i == 1 ? acLumStart : acChrStart);
            }
        }
        EXPECT_EQ(Vec(p.segments[9].body), sos);

        // No restart markers or anything else inside the scan, and the end
        // of image closes the file.
        for (std::size_t i = 0; i + 1 < p.scan.size(); ++i)
            if (p.scan[i] == 0xFF) {
                // Any 0xFF inside the scan must be a stuffed 0xFF 0x00, which rules out restart
                // markers.
                ASSERT_EQ(p.scan[i + 1], 0x00) << "at scan byte " << i;
            }
        // EOI must be the file's last two bytes.
        ASSERT_EQ(p.eoiAt + 2, file.size());
        EXPECT_EQ(file[p.eoiAt], 0xFF);
        EXPECT_EQ(file[p.eoiAt + 1], 0xD9);
    }
}

TEST(FrameFormat, FilesDifferOnlyInTheirEntropyCodedData)
{
    const Bytes first = flatfour::FrameJpeg(1);
    const Parsed p1 = Parse(first);
    ASSERT_EQ(p1.error, "");
    // Everything before frame 1's scan counts as the header.
    const std::size_t header = static_cast<std::size_t>(p1.scan.data() - first.data());
    for (int f = 2; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Bytes file = flatfour::FrameJpeg(f);
        ASSERT_GT(file.size(), header);
        // Each frame's leading bytes must match frame 1's byte for byte.
        EXPECT_EQ(Vec(file.first(header)), Vec(first.first(header)));
        // The scans must differ, so no two frames repeat frame 1.
        EXPECT_NE(Vec(Parse(file).scan), Vec(p1.scan));
    }
}

}  // namespace
