// Watching a viewer from outside, as the X server sees it: which window shows
// a given picture, read back from the server's own pixels. Used to time the
// first frame on screen and to tell whether the picture still changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace flatfour::bench {

using e2e::Image;

// Where a picture was found: the window and the offset of the picture's
// top-left pixel inside it.
struct Sighting {
    unsigned long window = 0;
    int x = 0;
    int y = 0;
};

class XProbe {
public:
    // Patches of `picture` that tell it apart: the busiest few, taken from
    // the part of the picture that the viewers show (`visible_width` x
    // `visible_height` from its top-left corner). Looks at `display`.
    XProbe(const std::string& display, const Image& picture, int visible_width, int visible_height);

    // A viewable window that shows the picture at one of `offsets` now.
    std::optional<Sighting> Find(const std::vector<std::pair<int, int>>& offsets);

    // Whether the window still shows the picture where it was found.
    bool StillShows(const Sighting& where);

    // A checksum of what the window shows in the picture's visible area.
    std::uint64_t Checksum(const Sighting& where);

private:
    struct Patch {
        int x, y;  // in picture pixels
    };
    bool Matches(const Sighting& where, const Patch& patch);
    void Collect(unsigned long window, std::vector<unsigned long>& out);

    e2e::Connection display_;
    const Image& picture_;
    int visible_width_;
    int visible_height_;
    std::vector<Patch> patches_;
};

}  // namespace flatfour::bench
