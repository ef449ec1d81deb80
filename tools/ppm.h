// Reads the binary PPM pictures that POV-Ray writes.
#pragma once

#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace flatfour::tools {

struct Image {
    // Set from the header tokens; a value that stoi cannot parse throws before the image is
    // returned.
    int width = 0, height = 0;
    // Copied unchanged from the file: width × height pixels of three bytes each, R, G, B.
    std::vector<unsigned char> rgb;
};

// Binary PPM with 8-bit samples, comments included.
inline Image ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    std::size_t at = 0;
    // Skips white space and '#' comments, then returns the next run of non-space characters.
    auto token = [&]() {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(start, at - start);
    };
    if (token() != "P6") throw std::runtime_error(path + ": not a binary PPM");
    Image img;
    img.width = std::stoi(token());
    img.height = std::stoi(token());
    if (std::stoi(token()) != 255) throw std::runtime_error(path + ": not 8-bit");
    // Exactly one byte, not token(): a sample byte may itself look like white space, and skipping
    // it would shift every pixel.
    ++at;  // the single white-space byte before the samples
    // Computed in size_t so the product cannot overflow int; 640 × 480 gives 921600 bytes.
    const auto bytes =
        static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3;
    if (data.size() < at + bytes) throw std::runtime_error(path + ": truncated");
    img.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    return img;
}

}  // namespace flatfour::tools
