// Test main for programs that need a QApplication: forms are tested offscreen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Recovery copies of the windows under test go to a folder of this run,
    // never to the user's own (where a real editor's copies would be offered).
    if (!std::getenv("XDG_STATE_HOME")) {
        const std::string state = "/tmp/zq-test-state-" + std::to_string(getpid());
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
