// The harness's reading of window dumps, on dumps built here byte by byte.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "x_session.h"

namespace flatfour::e2e {
namespace {

// Appends v as four bytes, most significant first, the order every header field of the dump uses.
void PutBig(std::string& s, std::uint32_t v)
{
    for (int shift : {24, 16, 8, 0}) s.push_back(static_cast<char>(v >> shift));
}

// A 2 x 2 dump of 32-bit pixels, the header as xwd writes it.
std::string Dump(bool lsb_first, std::uint32_t red_mask, std::uint32_t green_mask,
                 std::uint32_t blue_mask, const std::uint32_t (&values)[4])
{
    const std::string name = "w\0";
    std::string s;
    // The 25 four-byte header fields make 100 bytes, and the window name follows within
    // header_size.
    const std::uint32_t header_size = 100 + static_cast<std::uint32_t>(name.size());
    // Fields in xwd order: the eighth is byte order (0 LSB first, 1 MSB first). At 32 bits per
    // pixel, 8 bytes per line gives rows of 2 pixels. Visual class 4 is TrueColor. There are 0
    // colour entries, so the pixels follow the name directly.
    const std::uint32_t fields[25] = {header_size, 7, 2, 24, 2, 2, 0, lsb_first ? 0u : 1u, 32, 0, 32,
                                      32, 8, 4, red_mask, green_mask, blue_mask, 8, 256, 0, 2, 2, 0, 0, 0};
    for (std::uint32_t f : fields) PutBig(s, f);
    s += name;
    for (std::uint32_t v : values) {
        // Only the pixel data follows the byte-order field; the header stays big-endian either
        // way.
        if (lsb_first) {
            for (int shift : {0, 8, 16, 24}) s.push_back(static_cast<char>(v >> shift));
        } else {
            PutBig(s, v);
        }
    }
    return s;
}

TEST(ParseXwd, ReadsPixelsInEitherByteOrderThroughTheMasks)
{
    const std::uint32_t values[4] = {0x00112233, 0x00FF0000, 0x0000FF00, 0x000000FF};
    for (bool lsb : {true, false}) {
        SCOPED_TRACE(lsb ? "LSB first" : "MSB first");
        const Image image = ParseXwd(Dump(lsb, 0xFF0000, 0x00FF00, 0x0000FF, values));
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.At(0, 0), 0x112233u);
        EXPECT_EQ(image.At(1, 0), 0xFF0000u);
        EXPECT_EQ(image.At(0, 1), 0x00FF00u);
        EXPECT_EQ(image.At(1, 1), 0x0000FFu);
    }
    // Blue in the high byte, red in the low one.
    const Image swapped = ParseXwd(Dump(true, 0x0000FF, 0x00FF00, 0xFF0000, values));
    // Red is read through mask 0x0000FF, so pixel 0x00112233 gives red 0x33, green 0x22 and blue
    // 0x11, which is 0x332211.
    EXPECT_EQ(swapped.At(0, 0), 0x332211u);
}

TEST(ParseXwd, RejectsWhatIsNotAWholeDump)
{
    const std::uint32_t values[4] = {};
    const std::string good = Dump(true, 0xFF0000, 0x00FF00, 0x0000FF, values);
    EXPECT_NO_THROW(ParseXwd(good));
    EXPECT_THROW(ParseXwd(""), std::runtime_error);
    // A dump one byte short of its last pixel must throw rather than read past the end.
    EXPECT_THROW(ParseXwd(good.substr(0, good.size() - 1)), std::runtime_error);
    std::string wrong_version = good;
    // Byte 7 is the low byte of the second field, the file version 7; setting it to 6 must be
    // refused.
    wrong_version[7] = 6;
    EXPECT_THROW(ParseXwd(wrong_version), std::runtime_error);
}

}  // namespace
}  // namespace flatfour::e2e
