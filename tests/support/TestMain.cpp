// Test entry point: every test program runs with an application object on the offscreen
// platform, so fonts, images and widgets work without a display.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QuorlenTest");
    QApplication::setApplicationName("QuorlenTest");
    quorlen_test::PrepareTestEnvironment();
    return RUN_ALL_TESTS();
}
