// The floor for the first frame on screen: as little as a program can do to
// show a JPEG file in a window of its own. It links only Xlib, its
// shared-memory extension and TurboJPEG; it maps the window first, decodes
// while the window manager frames it, straight into the memory the X server
// reads, and puts the picture up once, on the first exposure (and again on
// any later one). It runs until it is killed.
//
//   bench_floor_viewer PICTURE.JPG
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <turbojpeg.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_floor_viewer: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return Fail("usage: bench_floor_viewer PICTURE.JPG");
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> jpeg{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (jpeg.empty() || tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height,
                                            &subsampling, &colorspace) != 0)
        return Fail("cannot read the picture");

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return Fail("cannot open the display");
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (!XShmQueryExtension(display) || DefaultDepth(display, screen) < 24 ||
        visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF)
        return Fail("needs MIT-SHM and a 24-bit TrueColor screen");

    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "bench_floor_viewer");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XFlush(display);

    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(
        display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
        &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr || image->bits_per_pixel != 32) return Fail("cannot make the image");
    segment.shmid = shmget(IPC_PRIVATE,
                           static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) return Fail("cannot get shared memory");
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);

    if (tjDecompress2(decoder, jpeg.data(), jpeg.size(),
                      reinterpret_cast<unsigned char*>(image->data), width, image->bytes_per_line,
                      height, TJPF_BGRX, 0) != 0)
        return Fail("cannot decode the picture");
    // Once the server holds the segment, it goes when both sides let go.
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XShmPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), False);
            XFlush(display);
        }
    }
}
