/*
 * Turns a click on a listed bookmark into a run of setting changes and a camera placement. The
 * list stays in memory between loads, so an edited bookmarks file shows only after another load.
 */
#include "app/BookmarkPanel.h"

#include "core/DayClock.h"
#include "core/SceneObjects.h"
#include "core/Settings.h"
#include "scene/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include <cmath>

namespace {

std::vector<Bookmark> bookmarks;

void changeSettingNamed(const char* name, double value)
{
    // A name without a row in the settings table is passed over silently.
    if (const SettingRow* row = findSetting(name))
        changeSetting(*row, value);
}

} // namespace

void loadPanelBookmarks()
{
    bookmarks = loadBookmarks();
}

const std::vector<Bookmark>& panelBookmarks()
{
    return bookmarks;
}

void goToBookmark(const Bookmark& bookmark)
{
    // The reset must come first, as it would wipe the bookmark's own changes; settings the
    // bookmark leaves out end at their defaults.
    resetSettingsToDefaults();
    for (const SettingChange& change : bookmark.settings)
        changeSetting(*change.row, change.value);
    if (bookmark.hasTime)
        changeSettingNamed("day.time", std::fmod(bookmark.time, static_cast<double>(dayLength)));
    // lookAt yields the world-to-view matrix, so its inverse is what places the camera in the
    // world.
    if (bookmark.hasView && camera)
        camera->setModelMatrix(glm::inverse(glm::lookAt(bookmark.eye, bookmark.target, glm::vec3(0.0f, 1.0f, 0.0f))));
}

void showBookmarks()
{
    if (bookmarks.empty()) {
        ImGui::TextDisabled("No bookmarks (%s).", bookmarksPath);
        return;
    }
    for (const Bookmark& bookmark : bookmarks) {
        if (ImGui::Button(bookmark.name.c_str()))
            goToBookmark(bookmark);
        if (!bookmark.note.empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", bookmark.note.c_str());
    }
}
