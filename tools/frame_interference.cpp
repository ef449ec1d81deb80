// Reads the pictures of the scene's interference check and names every two
// solids that share volume, with the frames in which they do.
//
//   frame_interference SOLIDS.txt VIEW.ppm...
//
// SOLIDS.txt lists the solids' names, one a line, as the scene wrote them.
// The views come in the order the scene renders them: the 24 poses seen
// along the shaft, then across it, then from above.  A pixel that is not
// black shows the common volume of solids i < j as red 16 (i + 1), green
// 16 (j + 1).  Exits 1 when any two solids meet, 0 when none do.
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ppm.h"

namespace {

constexpr int kPoses = 24;
constexpr int kColourStep = 16;

std::vector<std::string> ReadNames(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

struct Meeting {
    std::set<int> frames;
    long pixels = 0;
};

// Adds what one view shows to `found`, keyed by the pair of solids.
void Collect(const flatfour::tools::Image& view, int frame, std::size_t solids,
             std::map<std::pair<std::size_t, std::size_t>, Meeting>& found)
{
    for (std::size_t i = 0; i + 2 < view.rgb.size(); i += 3) {
        const int red = view.rgb[i], green = view.rgb[i + 1];
        if (red == 0 && green == 0 && view.rgb[i + 2] == 0) continue;
        auto solid = [&](int level) {
            const int index = (level + kColourStep / 2) / kColourStep - 1;
            if (index < 0 || static_cast<std::size_t>(index) >= solids)
                throw std::runtime_error("a check picture holds a colour no pair has");
            return static_cast<std::size_t>(index);
        };
        Meeting& m = found[{solid(red), solid(green)}];
        m.frames.insert(frame);
        ++m.pixels;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOLIDS.txt VIEW.ppm...\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<std::string> names = ReadNames(argv[1]);
        std::map<std::pair<std::size_t, std::size_t>, Meeting> found;
        for (int v = 2; v < argc; ++v)
            Collect(flatfour::tools::ReadPpm(argv[v]), (v - 2) % kPoses + 1, names.size(), found);
        for (const auto& [pair, m] : found) {
            std::printf("%s and %s share volume in frame", names[pair.first].c_str(),
                        names[pair.second].c_str());
            const char* sep = m.frames.size() > 1 ? "s " : " ";
            for (int f : m.frames) std::printf("%s%d", sep, f), sep = ", ";
            std::printf(" (%ld pixels)\n", m.pixels);
        }
        if (!found.empty()) return 1;
        std::printf("no two of the %zu solids share volume in any of %d views\n", names.size(),
                    argc - 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_interference: %s\n", e.what());
        return 2;
    }
    return 0;
}
