// Built only where the build has no print queue support, so that a test run says so.
#include <gtest/gtest.h>

TEST(QueuePrinter, NeedsTheClientLibrary) { GTEST_SKIP() << "skipped: print queue tests, libcups2-dev not installed"; }
