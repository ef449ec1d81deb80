/*
 * Tests the table that turns numbered frames into pictures. Frames 1 to 24 decode on their first
 * request to 1024 x 768 pictures equal to a standalone DecodeJpeg of the same bytes, and later
 * requests hand back the same shared picture. Pictures stay whole after the table is gone, and
 * numbers out of range or bytes that do not decode raise errors. SolidJpeg builds small one-colour
 * JPEGs for the bad-input and byte-order checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "frame_set.h"
#include "frame_table.h"

namespace flatfour {
namespace {

// A JPEG of a w x h picture of one colour (0xRRGGBB).
std::vector<std::uint8_t> SolidJpeg(int w, int h, std::uint32_t rgb)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = static_cast<unsigned char>(rgb >> 16);
        pixels[i + 1] = static_cast<unsigned char>(rgb >> 8);
        pixels[i + 2] = static_cast<unsigned char>(rgb);
    }
    tjhandle t = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 makes TurboJPEG take rows as w * 3 bytes apart. Full-resolution chroma (4:4:4) at
    // quality 100 keeps a flat colour within the 2-level tolerance the byte-order test allows.
    const int r = tjCompress2(t, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_444, 100, 0);
    tjDestroy(t);
    // A failed compression is only recorded, since the function must still return bytes. The
    // output buffer belongs to TurboJPEG, so it is copied first and then released with tjFree.
    EXPECT_EQ(r, 0);
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    return jpeg;
}

TEST(FrameTable, TwentyFourDistinctFramesOf1024x768ReachedByNumber)
{
    FrameTable table;
    std::set<std::vector<std::uint32_t>> samples;
    for (int f = 1; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_FALSE(table.IsDecoded(f));
        const auto picture = table.Frame(f);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), 1024);
        EXPECT_EQ(picture->Height(), 768);
        EXPECT_TRUE(table.IsDecoded(f));
        // Decoded once: the second request gives the very same picture.
        EXPECT_EQ(table.Frame(f), picture);
        // Exactly the file's pixels, although other frames' memory was
        // being made ready meanwhile.
        const auto alone = DecodeJpeg(FrameJpeg(f));
        // Four bytes a pixel, so the whole 1024 x 768 picture is compared byte for byte.
        EXPECT_EQ(std::memcmp(picture->Pixels(), alone->Pixels(), 1024 * 768 * 4), 0);
        // Each frame is its own picture: a sample of every 8th pixel differs.
        std::vector<std::uint32_t> sample;
        for (int y = 0; y < 768; y += 8)
            for (int x = 0; x < 1024; x += 8) sample.push_back(picture->At(x, y));
        samples.insert(std::move(sample));
    }
    // One sample set a frame; a count of 24 means no two frames gave the same sample.
    EXPECT_EQ(samples.size(), 24u);
}

TEST(FrameTable, PicturesOutliveTheTable)
{
    std::shared_ptr<const DecodedPicture> first;
    std::shared_ptr<const DecodedPicture> last;
    {
        FrameTable table;
        first = table.Frame(1);
        last = table.Frame(24);
    }
    const auto expected = DecodeJpeg(FrameJpeg(24));
    // Only the last pixel of frame 1 is checked, enough to touch memory at the far end of a
    // picture whose table has been destroyed.
    EXPECT_EQ(first->At(1023, 767), DecodeJpeg(FrameJpeg(1))->At(1023, 767));
    EXPECT_EQ(std::memcmp(last->Pixels(), expected->Pixels(), 1024 * 768 * 4), 0);
}

// The second request starts the thread that readies memory ahead of the
// decoder; the table going at once must neither wait for nor upset it.
TEST(FrameTable, ATableThatGoesWhileItsMemoryIsReadiedLeavesItsPicturesWhole)
{
    // Several rounds give the table's destruction more chances to overlap the background readying
    // of memory.
    for (int round = 0; round < 5; ++round) {
        std::shared_ptr<const DecodedPicture> second;
        {
            FrameTable table;
            table.Frame(1);
            second = table.Frame(2);
        }
        const auto expected = DecodeJpeg(FrameJpeg(2));
        EXPECT_EQ(std::memcmp(second->Pixels(), expected->Pixels(), 1024 * 768 * 4), 0);
    }
}

TEST(FrameTable, NumbersOutsideOneToTwentyFourAreErrors)
{
    FrameTable table;
    for (int f : {0, -1, 25, 1000}) EXPECT_THROW(table.Frame(f), std::out_of_range) << f;
}

TEST(FrameTable, AFrameThatDoesNotDecodeIsAnErrorNamingIt)
{
    const std::vector<std::uint8_t> good(FrameJpeg(1).begin(), FrameJpeg(1).end());
    const std::vector<std::uint8_t> garbage(1000, 0x55);
    // A cut file keeps only its first half. The small one decodes cleanly but at 16 x 8, so it
    // must be rejected for its size rather than for its bytes.
    const std::vector<std::uint8_t> cut(good.begin(),
                                        good.begin() + static_cast<long>(good.size() / 2));
    const std::vector<std::uint8_t> small = SolidJpeg(16, 8, 0x000000);
    const std::vector<std::uint8_t> empty;
    for (const std::vector<std::uint8_t>* bad : {&garbage, &cut, &small, &empty}) {
        // Only frame 7 gets the bad bytes, so frame 6 decoding shows one bad frame does not stop
        // the others.
        FrameTable table([&](int f) { return f == 7 ? std::span(*bad) : FrameJpeg(f); });
        EXPECT_NO_THROW(table.Frame(6));
        try {
            table.Frame(7);
            ADD_FAILURE() << "a bad frame decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("frame 7"), std::string::npos) << e.what();
        }
        // A failed decode must leave the frame marked undecoded.
        EXPECT_FALSE(table.IsDecoded(7));
    }
}

TEST(DecodeJpeg, PixelsComeOutAsBlueGreenRedUnused)
{
    for (std::uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u}) {
        const auto picture = DecodeJpeg(SolidJpeg(16, 16, rgb));
        ASSERT_EQ(picture->Width(), 16);
        const std::uint8_t* p = picture->Pixels();
        // Expected bytes in blue, green, red order: for 0xFF0000 they are 0, 0, 255.
        const int expected[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                 static_cast<int>(rgb >> 16)};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], expected[c], 2) << std::hex << rgb << " byte " << c;
        EXPECT_NEAR(static_cast<double>(picture->At(5, 5) >> 16), static_cast<double>(rgb >> 16),
                    2);
    }
}

}  // namespace
}  // namespace flatfour
