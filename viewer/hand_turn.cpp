// The hand-turn switch: a click enters hand-turn mode, saving the run state
// of the play loop, or leaves it, putting that run state back. The frame
// reached by hand and the pace are kept.
#include "form1.h"

namespace flatfour {

void Form1::Picture1_Click()
{
    if (nm == 0) {
        n1 = n;
        mm1 = mm;
        m1 = m;
    }
    nm = static_cast<std::int16_t>((nm + 1) % 2);
    if (nm == 0) {
        n = n1;
        mm = mm1;
        m = m1;
    }
}

}  // namespace flatfour
