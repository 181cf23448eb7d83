// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and reports, in milliseconds, how long after the exec its first top-level
// window first drew on the X server, watched from outside with the Damage extension; then
// stops the program and reports its peak resident memory and the processor time it used by
// then. Output: "<ms> <peak kB> <cpu ms>".
// Usage: first_paint_probe PROGRAM [ARG...]   (DISPLAY must name an X server)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Windows that live only briefly may be gone before the probe watches them: ignore that.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_paint_probe PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_paint_probe: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_paint_probe: the X server has no Damage extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    double painted = -1;
    const int fd = ConnectionNumber(display);
    while (painted < 0 && Now() - start < 20000) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                // Every new top-level window is watched from its creation, before it can draw;
                // the first drawing on any of them is the program's first paint.
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
                XFlush(display);
            } else if (event.type == damageEvent + XDamageNotify) {
                painted = Now() - start;
                break;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (painted < 0) {
            poll(&p, 1, 50);
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    if (painted < 0) {
        std::fprintf(stderr, "first_paint_probe: %s drew nothing within 20 s\n", argv[1]);
        return 1;
    }
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.2f %ld %.1f\n", painted, usage.ru_maxrss, cpu);
    return 0;
}
