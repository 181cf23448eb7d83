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

// Widget tests run headless: the platform must be chosen before QApplication exists, and
// GoogleTest discovery runs this binary before any CTest property would apply.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The files opened are remembered in a folder of the tests' own, never the user's.
    const QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    testing::InitGoogleTest(&argc, argv);
    kestova::KestovaApplication app(argc, argv, kestova::testing_support::backstop);
    kestova::InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
