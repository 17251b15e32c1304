/*
 * Parses one assignment and applies it through the settings table under captured output; a refused
 * text ends setQuietly before anything is captured or changed.
 */
#include "support/QuietSetting.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <string>

void setQuietly(const char* assignment)
{
    SettingChange change;
    std::string reason;
    ASSERT_TRUE(parseSettingAssignment(assignment, change, reason)) << reason;
    testing::internal::CaptureStdout();
    changeSetting(*change.row, change.value);
    testing::internal::GetCapturedStdout();
}
