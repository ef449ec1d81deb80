// Pointer positions in Picture1's own scale.
#pragma once

namespace flatfour {

struct ScalePoint {
    float x;
    float y;
};

// The position of client pixel (client_x, client_y) in Picture1's scale,
// counted from the inner area's top-left pixel: the border gives small
// negative values, and positions outside the window (reported while a button
// is held) scale on in the same way.
ScalePoint PictureScale(int client_x, int client_y);

}  // namespace flatfour
