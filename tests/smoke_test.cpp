/*
 * Checks that LogCapture sees a logged line with its arguments filled in.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, CaptureSeesLines) {
    ct::LogCapture capture;
    ct::logf("VELL %d", 7);
    EXPECT_TRUE(capture.contains("VELL 7"));
}
