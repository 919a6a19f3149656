// Test main for programs that need a QApplication: forms are tested offscreen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Recovery copies of the windows under test go to a folder of this run,
    // never to the user's own (where a real editor's copies would be offered).
    // The folder is new and removed again: one named by the process ID alone
    // could be an earlier run's, whose left-over copy a window would offer in
    // a dialog that nobody answers.
    std::string state;
    if (!std::getenv("XDG_STATE_HOME")) {
        char name[] = "/tmp/zq-test-state-XXXXXX";
        if (::mkdtemp(name)) {
            state = name;
            setenv("XDG_STATE_HOME", state.c_str(), 1);
        }
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    if (!state.empty()) std::filesystem::remove_all(state, ignored);
    return result;
}
