// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "application.h"
#include "fonts.h"
#include "recorders.h"

namespace kestova::testing_support {
RecordingPrompter backstop;
}  // namespace kestova::testing_support

// LeakSanitizer (in the sanitizer build) misreads a dynamic TLS block of the main thread once
// Qt has loaded its image plugins, and its tracer crashes at exit although every test passed:
// these tests leave thread-local storage out of its scan. What glib keeps only there (its
// per-thread data) then looks leaked: glib's allocations are not reported. Without the
// sanitizer nothing calls these.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n";
}

// Widget tests run headless: the platform must be chosen before QApplication exists, and
// GoogleTest discovery runs this binary before any CTest property would apply.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The files opened are remembered in a folder of the tests' own, never the user's.
    const QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    testing::InitGoogleTest(&argc, argv);
    kestova::KestovaApplication app(argc, argv, kestova::testing_support::backstop);
    kestova::InstallFonts();
    return RUN_ALL_TESTS();
}
