/*
 * Checks bookmarks from both sides: reading files, good and bad, and printing the current state as
 * a bookmark that can be read again. The bad texts are written into a temporary folder and go
 * through the same readers as the program's own file. Settings are shared by the whole process, so
 * the fixture resets them around each test and swallows what the reset prints.
 */
#include "core/Bookmarks.h"
#include "core/RenderSettings.h"
#include "core/Settings.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

class BookmarksTest : public testing::Test {
protected:
    void SetUp() override { quietly(resetSettingsToDefaults); }
    void TearDown() override { quietly(resetSettingsToDefaults); }

    // GoogleTest allows one capture of standard output at a time, so the action must not start its
    // own.
    static void quietly(void (*action)())
    {
        testing::internal::CaptureStdout();
        action();
        testing::internal::GetCapturedStdout();
    }

    // Each call overwrites the same file, so a path returned earlier then leads to the new text.
    // The stream is a temporary: it is closed, and the text flushed, at the end of its statement,
    // before a reader gets the path.
    std::string written(const std::string& text) const
    {
        const std::string path = folder.filePath("bookmarks.json");
        std::ofstream(path) << text;
        return path;
    }

    TemporaryDirectory folder;
};

TEST_F(BookmarksTest, TheProgramsFileNamesEachSpotOnceWithItsViewAndNote)
{
    std::vector<Bookmark> bookmarks;
    std::string problem;
    ASSERT_TRUE(readBookmarks(bookmarksPath, bookmarks, problem)) << problem;
    ASSERT_GE(bookmarks.size(), 4u);
    std::set<std::string> names;
    for (const Bookmark& bookmark : bookmarks) {
        SCOPED_TRACE(bookmark.name);
        // insert reports false in second when the name is already in the set, so a repeated name
        // fails here.
        EXPECT_TRUE(names.insert(bookmark.name).second);
        EXPECT_TRUE(bookmark.hasView && bookmark.hasTime);
        EXPECT_FALSE(bookmark.note.empty());
    }
}

TEST_F(BookmarksTest, AFileThatDoesNotFitGivesItsPlaceAndReasonAndNoBookmarks)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    // Places are written as a path of keys and list positions from 0:
    // /cases/1/settings/beams.samples is in the second bookmark. That case also has a valid first
    // bookmark, and the list must still come back empty, not half filled. In the view case the eye
    // (0,5,0) and the target (0,1,0) share x and z, so the line of sight is vertical.
    const Case cases[] = {
        {R"({"cases": {}})", R"(the top level: expected an object with a list of bookmarks in "cases")"},
        {R"({"cases": [], "base": {}})", R"(/base: unknown key; the file holds "cases" only)"},
        {R"({"cases": [{"view": "1,2,3,4,5,6"}]})", R"(/cases/0: a bookmark needs a "name")"},
        {R"({"cases": [{"name": ""}]})", "/cases/0/name: expected a name: a string, not empty"},
        {R"({"cases": [{"name": "a", "frames": 3}]})",
         "/cases/0/frames: unknown key; a bookmark takes name, note, view, time and settings"},
        {R"({"cases": [{"name": "a", "view": "0,5,0,0,1,0"}]})",
         "/cases/0/view: the eye must not stand straight above or below the target, nor at it"},
        {R"({"cases": [{"name": "a", "time": -1}]})", "/cases/0/time: expected a number of seconds from 0"},
        {R"({"cases": [{"name": "a"}, {"name": "b", "settings": {"beams.samples": 0}}]})",
         R"(/cases/1/settings/beams.samples: "0" is outside 1 to 200)"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.text);
        std::vector<Bookmark> bookmarks;
        std::string problem;
        EXPECT_FALSE(readBookmarks(written(entry.text), bookmarks, problem));
        EXPECT_EQ(problem, entry.problem);
        EXPECT_TRUE(bookmarks.empty());
    }
}

TEST_F(BookmarksTest, LoadingABadFilePrintsOneLineNamingItAndGivesNone)
{
    const std::string path = written("{");
    testing::internal::CaptureStderr();
    const std::vector<Bookmark> bookmarks = loadBookmarks(path);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bookmarks.empty());
    // rfind with position 0 tests for a prefix. The file holds a single brace, so the input ends
    // where column 2 would be; the parser's own words after the place are left open.
    EXPECT_EQ(printed.rfind("ERROR: bookmarks '" + path + "': line 1, column 2: ", 0), 0u) << printed;
    // The first line break is also the last character, which proves that just one line was
    // printed.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1);
}

// The printed state, put into a file, reads back as a bookmark that sets every row to what it
// was, whatever its kind.
TEST_F(BookmarksTest, ThePrintedStateReadsBackToTheSameSettingsViewAndTime)
{
    std::vector<SettingChange> changes;
    for (const char* assignment : {"shadows.mode=pcf", "beams.samples=20", "ssao.radius=1.2345678", "day.paused=on",
                                   "day.time=33.5", "water.wave_speed=0.07"}) {
        SettingChange change;
        std::string reason;
        ASSERT_TRUE(parseSettingAssignment(assignment, change, reason)) << reason;
        testing::internal::CaptureStdout();
        changeSetting(*change.row, change.value);
        testing::internal::GetCapturedStdout();
    }
    // Taken after the changes and in table order, so the same index finds the same row in the last
    // loop.
    std::vector<double> values;
    for (const SettingRow& row : settingsTable())
        values.push_back(row.read());
    // The eye's numbers are exact in binary, but 0.1 and 9.3 in the target are not. Both are
    // compared for exact equality below, so the printed digits must be enough to restore the same
    // float.
    const glm::vec3 eye(1.5f, 2.25f, -3.125f);
    const glm::vec3 target(0.1f, 7.0f, 9.3f);

    const std::string printed = bookmarkOfCurrentState("here", eye, target);
    std::vector<Bookmark> bookmarks;
    std::string problem;
    ASSERT_TRUE(readBookmarks(written("{\"cases\": [" + printed + "]}"), bookmarks, problem)) << problem << printed;
    ASSERT_EQ(bookmarks.size(), 1u);
    const Bookmark& bookmark = bookmarks[0];
    EXPECT_EQ(bookmark.name, "here");
    EXPECT_EQ(bookmark.eye, eye);
    EXPECT_EQ(bookmark.target, target);
    EXPECT_EQ(bookmark.time, 33.5);
    // One fewer than the table has rows, because day.time travels as the bookmark's own time.
    EXPECT_EQ(bookmark.settings.size(), settingsTable().size() - 1);

    // Back to the defaults first, so that a row the bookmark failed to carry shows its default
    // below instead of the value left over from above.
    quietly(resetSettingsToDefaults);
    for (const SettingChange& change : bookmark.settings)
        change.row->write(change.value);
    findSetting("day.time")->write(bookmark.time);
    for (size_t index = 0; index < settingsTable().size(); ++index)
        EXPECT_EQ(settingsTable()[index].read(), values[index]) << settingsTable()[index].name;
}

} // namespace
