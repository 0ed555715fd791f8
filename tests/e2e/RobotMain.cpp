// The entry of the robot's test programs that need nothing but the setup's path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/e2e/Robot.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--setup=", 8) == 0) robot::SetSetupPath(argv[i] + 8);
    if (robot::SetupPath().empty()) {
        std::fprintf(stderr, "usage: %s --setup=PATH-OF-SETUP.EXE\n", argv[0]);
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // A filter that matches nothing (a test renamed) would otherwise pass without a check.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test ran\n");
        return 1;
    }
    return result;
}
