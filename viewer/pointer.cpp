// Pointer movement over the picture: in normal mode the position sets the
// pace (fastest along the left and top edges, slowest towards the bottom
// right); in hand-turn mode every movement commands a one-frame step.
#include <cmath>

#include "form1.h"

namespace flatfour {

namespace {

// A product at or beyond this magnitude rounds to infinity as a float.
const double kFloatOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

constexpr std::int16_t kHandTurnPace = 20000;

}  // namespace

void Form1::Picture1_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float& X, float& Y)
{
    if (nm == 0) {
        // Both products are exact in double precision; the one rounding is
        // to single precision. A product that is not a finite float (an
        // invalid operation or an overflow) leaves the pace as it was.
        const double product = static_cast<double>(X) * 10.0 * static_cast<double>(Y);
        if (std::isfinite(product) && std::fabs(product) < kFloatOverflow)
            k = static_cast<double>(static_cast<float>(product));
    }
    if (nm != 0) {
        k = kHandTurnPace;
        n = (Y >= yyy) ? kStepForwards
                       : kStepBack;  // level or lower steps forwards, higher steps back
        yyy = Y;
    }
}

}  // namespace flatfour
