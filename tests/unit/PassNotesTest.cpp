/*
 * Walks the frame passes by index and checks that each has a note with a text of its own,
 * something to look for and at least one setting, and that the settings it names are found in the
 * settings table.
 */
#include "core/PassNotes.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PassNotesTest, EveryPassHasItsOwnNoteNamingSettingsOfTheTable)
{
    std::set<std::string> texts;
    for (int index = 0; index < framePassCount; ++index) {
        const auto pass = static_cast<FramePass>(index);
        SCOPED_TRACE(framePassName(pass));
        const PassNote& note = passNote(pass);
        // A null here would make the std::string conversions below undefined, so the test stops.
        ASSERT_NE(note.does, nullptr);
        ASSERT_NE(note.lookFor, nullptr);
        EXPECT_TRUE(texts.insert(note.does).second) << "the same note as another pass";
        EXPECT_FALSE(std::string(note.lookFor).empty());
        EXPECT_FALSE(note.settings.empty());
        for (const char* setting : note.settings)
            EXPECT_NE(findSetting(setting), nullptr) << setting;
    }
}

} // namespace
