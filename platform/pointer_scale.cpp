#include "pointer_scale.h"

#include "geometry.h"

namespace flatfour {

ScalePoint PictureScale(int client_x, int client_y)
{
    // One rounding only, at the end: the products are exact in double.
    const double column = client_x - kBorder;
    const double row = client_y - kBorder;
    return {static_cast<float>(static_cast<double>(kScaleWidth) * column / kInnerWidth),
            static_cast<float>(static_cast<double>(kScaleHeight) * row / kInnerHeight)};
}

}  // namespace flatfour
