#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "application.h"

// Widget tests run headless: the platform must be chosen before QApplication exists, and
// GoogleTest discovery runs this binary before any CTest property would apply.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kestova::InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
