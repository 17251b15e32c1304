#include "app/SettingsPanel.h"

#include "app/BookmarkPanel.h"
#include "app/ComparisonPanel.h"
#include "app/LivePassTimings.h"
#include "app/ShaderReload.h"
#include "core/ApplicationState.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/Settings.h"
#include "scene/Camera.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The font the overlay uses; Dear ImGui's own is taken when it is missing or unreadable.
const char* const panelFontPath = "data/fonts/cliff.ttf";
constexpr float panelFontPixels = 16.0f;
// The debug group's id: past the frame passes' ids.
constexpr GLuint panelDebugGroup = framePassCount;
// Free flight has no target of its own: the panel names the point this far ahead.
constexpr float freeFlightTargetDistance = 10.0f;

GLFWwindow* panelWindow = nullptr;
// The programs that failed the last reload from the panel, with their logs.
std::vector<ShaderReloadFailure> reloadFailures;
bool reloadedFromPanel = false;
bool shown = false;
std::unique_ptr<LivePassTimings> timings;
bool windowPassesTimed = true;
// When the panel's last frame began, on a clock that only runs forward (a restart sets GLFW's
// timer back to 0).
std::optional<std::chrono::steady_clock::time_point> lastPanelFrame;

// The program's callbacks, which the panel's pass every event on to.
struct ProgramCallbacks {
    GLFWkeyfun key = nullptr;
    GLFWcharfun character = nullptr;
    GLFWmousebuttonfun mouseButton = nullptr;
    GLFWscrollfun scroll = nullptr;
    GLFWcursorenterfun cursorEnter = nullptr;
    GLFWwindowfocusfun focus = nullptr;
} program;

// Each event reaches the panel only while it is shown, then the program.
void panelKeyCallback(GLFWwindow* eventWindow, int key, int scancode, int action, int mods)
{
    if (shown)
        ImGui_ImplGlfw_KeyCallback(eventWindow, key, scancode, action, mods);
    // This call may toggle the panel, as F12 does. The press that opens it was tested against
    // shown before that, so it does not reach Dear ImGui.
    if (program.key)
        program.key(eventWindow, key, scancode, action, mods);
}

void panelCharCallback(GLFWwindow* eventWindow, unsigned int character)
{
    if (shown)
        ImGui_ImplGlfw_CharCallback(eventWindow, character);
    if (program.character)
        program.character(eventWindow, character);
}

void panelMouseButtonCallback(GLFWwindow* eventWindow, int button, int action, int mods)
{
    if (shown)
        ImGui_ImplGlfw_MouseButtonCallback(eventWindow, button, action, mods);
    if (program.mouseButton)
        program.mouseButton(eventWindow, button, action, mods);
}

void panelScrollCallback(GLFWwindow* eventWindow, double xOffset, double yOffset)
{
    if (shown)
        ImGui_ImplGlfw_ScrollCallback(eventWindow, xOffset, yOffset);
    if (program.scroll)
        program.scroll(eventWindow, xOffset, yOffset);
}

void panelCursorEnterCallback(GLFWwindow* eventWindow, int entered)
{
    if (shown)
        ImGui_ImplGlfw_CursorEnterCallback(eventWindow, entered);
    if (program.cursorEnter)
        program.cursorEnter(eventWindow, entered);
}

void panelFocusCallback(GLFWwindow* eventWindow, int focused)
{
    if (shown)
        ImGui_ImplGlfw_WindowFocusCallback(eventWindow, focused);
    if (program.focus)
        program.focus(eventWindow, focused);
}

// Dear ImGui reads fonts with stb_truetype, which takes fewer formats than the overlay's FreeType
// (no bitmap fonts, no colour bitmaps) and stops the program when it builds the panel's first
// frame from a file it cannot read. Its two checks are made here first, on a file whose table
// directory and tables lie inside it (stb_truetype reads them unchecked).
bool panelReadsFont(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto bigEndian = [&bytes](size_t at, size_t count) {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = value << 8 | bytes[at + i];
        return value;
    };
    // A font collection's header names its fonts' offsets after its first 12 bytes.
    constexpr size_t directoryHeaderSize = 12;
    constexpr size_t tableRecordSize = 16;
    if (bytes.size() < directoryHeaderSize + 4)
        return false;
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || bytes.size() < static_cast<size_t>(offset) + directoryHeaderSize)
        return false;
    const size_t directory = static_cast<size_t>(offset);
    const size_t tableCount = bigEndian(directory + 4, 2);
    if (bytes.size() < directory + directoryHeaderSize + tableCount * tableRecordSize)
        return false;
    for (size_t table = 0; table < tableCount; ++table) {
        const size_t record = directory + directoryHeaderSize + table * tableRecordSize;
        if (bigEndian(record + 8, 4) + bigEndian(record + 12, 4) > bytes.size())
            return false;
    }
    stbtt_fontinfo font;
    return stbtt_InitFont(&font, bytes.data(), offset) != 0;
}

void releasePointer()
{
    glfwSetInputMode(panelWindow, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    if (camera)
        camera->pointerReleased = true;
}

// The free camera reads the cursor's offset from (0, 0); what the panel's mouse did in between
// must not reach it.
void capturePointer()
{
    // The cursor is disabled before it is moved: its position is then virtual, and (0, 0) means no
    // offset for the camera. In normal mode the same call would move the visible cursor to the
    // window's corner.
    glfwSetInputMode(panelWindow, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(panelWindow, 0.0, 0.0);
    // Scrolling over the panel is also passed on to the program, so any offset gathered meanwhile
    // is dropped here.
    scrollOffset = 0.0;
    pointerEnteredWindow = false;
    if (camera) {
        camera->pointerReleased = false;
        camera->flightKeysReleased = false;
        camera->dropCursorMovement();
    }
}

void startTimings()
{
    // When another observer is already installed, these timings are told of no pass: the frame
    // graph still fills through endFrame, but the table shows each pass as off.
    timings = std::make_unique<LivePassTimings>(windowPassesTimed);
    // The benchmark installs its own observer; the panel does not take it over.
    if (!framePassObserver)
        framePassObserver = timings.get();
}

void stopTimings()
{
    // Uninstalled before the object is destroyed, so the passes are not left with a dangling
    // pointer. An observer that is not the panel's own stays in place.
    if (framePassObserver == timings.get())
        framePassObserver = nullptr;
    timings.reset();
}

// Seconds since the panel's last frame; a sixtieth for its first.
float panelFrameSeconds()
{
    const auto now = std::chrono::steady_clock::now();
    const float seconds = lastPanelFrame ? std::chrono::duration<float>(now - *lastPanelFrame).count() : 1.0f / 60.0f;
    lastPanelFrame = now;
    // Dear ImGui refuses a frame of no time at all.
    return std::max(seconds, std::numeric_limits<float>::min());
}

void showFrameTimes()
{
    const RecentSamples& frames = timings->frameMs();
    ImGui::Text("Frame: min %.1f  mean %.1f  max %.1f ms (last %d)", frames.minimum(), frames.mean(), frames.maximum(),
                frames.size());
    // The graph's top is a quarter above the longest frame: with a maximum of 20 ms it ends at 25
    // ms. The offset makes a full ring start at its oldest value.
    ImGui::PlotLines("##frames", frames.data(), frames.size(), frames.offset(), nullptr, 0.0f, frames.maximum() * 1.25f,
                     ImVec2(ImGui::GetContentRegionAvail().x, 60.0f));

    if (!windowPassesTimed)
        ImGui::TextWrapped("This driver runs every draw into the window at once at the swap: the passes "
                           "drawing there have no GPU time of their own (the frame time holds them).");
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("passes", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV))
        return;
    ImGui::TableSetupColumn("pass");
    ImGui::TableSetupColumn("CPU ms");
    ImGui::TableSetupColumn("GPU ms");
    ImGui::TableHeadersRow();
    for (int passIndex = 0; passIndex < framePassCount; ++passIndex) {
        const auto pass = static_cast<FramePass>(passIndex);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(framePassName(pass));
        ImGui::TableNextColumn();
        if (!timings->ranLastFrame(pass)) {
            ImGui::TextDisabled("off");
            // The GPU column stays blank for this row; TableNextRow starts the next one cleanly
            // from the first column.
            continue;
        }
        ImGui::Text("%.2f", timings->processorMs(pass).mean());
        ImGui::TableNextColumn();
        // The order of the tests matters: a pass without a query would otherwise show as waiting
        // for good. A timed pass waits at least until the fourth frame it runs in closes, when its
        // first slot is read back.
        if (!timings->timesOnDriver(pass))
            ImGui::TextDisabled("with the frame");
        else if (timings->driverMs(pass).empty())
            ImGui::TextDisabled("waiting");
        else
            ImGui::Text("%.2f", timings->driverMs(pass).mean());
    }
    ImGui::EndTable();
}

// The point the camera looks at: its target on its path, a point ahead in free flight (it looks
// along its -Z axis).
glm::vec3 cameraTarget(const Camera& viewer)
{
    if (freeCameraMode == 0)
        return viewer.lookAtTarget;
    return viewer.worldPosition() - freeFlightTargetDistance * glm::vec3(viewer.modelMatrix[2]);
}

void showCamera()
{
    if (!camera)
        return;
    const glm::vec3 eye = camera->worldPosition();
    ImGui::Text("Position  %.2f, %.2f, %.2f", eye.x, eye.y, eye.z);
    const std::string argument = cameraViewArgument(*camera);
    ImGui::TextWrapped("%s", argument.c_str());
    ImGui::Text("Field of view %.1f degrees", glm::degrees(camera->fieldOfView));
    if (ImGui::Button("Print the state as a bookmark"))
        std::cout << currentStateBookmark(*camera) << std::endl;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The view, the time of day and every setting on standard output, as an entry of %s and a "
                          "case of the capture tool's batch.",
                          bookmarksPath);
}

// The text beside the last item while the mouse rests on it, wrapped to a readable width.
void showHelpTooltip(const char* help)
{
    if (!ImGui::IsItemHovered())
        return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
    ImGui::TextUnformatted(help);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// One control for a row of the settings table; a change goes through changeSetting, which
// prints the lines of the keys whose state changed.
void showSettingControl(const SettingRow& row)
{
    ImGui::PushID(row.name);
    const double current = row.read();
    switch (row.kind) {
    case SettingKind::Switch: {
        bool on = current != 0.0;
        if (ImGui::Checkbox(row.label, &on))
            changeSetting(row, on ? 1.0 : 0.0);
        break;
    }
    case SettingKind::Whole: {
        int value = static_cast<int>(std::lround(current));
        if (ImGui::SliderInt(row.label, &value, static_cast<int>(row.minimum), static_cast<int>(row.maximum), "%d",
                             ImGuiSliderFlags_AlwaysClamp))
            changeSetting(row, value);
        break;
    }
    case SettingKind::Real: {
        float value = static_cast<float>(current);
        // The float of a bound may lie just outside it: the value is clamped again in double.
        if (ImGui::SliderFloat(row.label, &value, static_cast<float>(row.minimum), static_cast<float>(row.maximum),
                               "%.4g", ImGuiSliderFlags_AlwaysClamp))
            changeSetting(row, std::clamp(static_cast<double>(value), row.minimum, row.maximum));
        break;
    }
    case SettingKind::Choice: {
        int choice = static_cast<int>(std::lround(current));
        if (ImGui::Combo(row.label, &choice, row.choices.data(), static_cast<int>(row.choices.size())))
            changeSetting(row, choice);
        break;
    }
    }
    showHelpTooltip(row.help);
    if (row.keyName) {
        ImGui::SameLine();
        ImGui::TextDisabled("%s", row.keyName);
    }
    ImGui::PopID();
}

// The rows under their groups' headings, in the table's order.
void showSettings()
{
    // Placed before the rows are read, so the controls below take their values after the reset in
    // the same frame.
    if (ImGui::Button("Back to defaults"))
        resetSettingsToDefaults();
    const char* group = nullptr;
    bool groupOpen = false;
    for (const SettingRow& row : settingsTable()) {
        // A heading starts wherever the group differs from the row before, compared by text and
        // not by pointer. Rows of one group must stand together in the table: the order A, A, B, A
        // would give three headings, two of them with the same id.
        if (!group || std::strcmp(group, row.group) != 0) {
            group = row.group;
            groupOpen = ImGui::CollapsingHeader(group, ImGuiTreeNodeFlags_DefaultOpen);
        }
        if (groupOpen)
            showSettingControl(row);
    }
}

void showShaderReload()
{
    if (ImGui::Button("Reload shaders")) {
        // Replaces the previous list as a whole. A reload by Ctrl+R discards its result, so the
        // list keeps describing the last reload made with this button.
        reloadFailures = reloadSceneShaders();
        reloadedFromPanel = true;
    }
    if (!reloadedFromPanel)
        return;
    if (reloadFailures.empty()) {
        ImGui::TextUnformatted("Every program reloaded.");
        return;
    }
    ImGui::Text("%zu failed, kept as they were:", reloadFailures.size());
    for (const ShaderReloadFailure& failure : reloadFailures) {
        ImGui::TextUnformatted(failure.file.c_str());
        // The log goes through "%s" because a percent sign in it would otherwise be taken as a
        // format specifier.
        ImGui::TextWrapped("%s", failure.log.c_str());
    }
}

void buildPanel()
{
    ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(520.0f, static_cast<float>(windowHeight) - 20.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Settings (F12 hides)")) {
        // Room on the right for the labels and their keys.
        ImGui::PushItemWidth(ImGui::GetWindowWidth() * 0.45f);
        if (ImGui::CollapsingHeader("Frame timings", ImGuiTreeNodeFlags_DefaultOpen))
            showFrameTimes();
        showSettings();
        if (ImGui::CollapsingHeader("Compare and step", ImGuiTreeNodeFlags_DefaultOpen))
            showComparisonSection();
        if (ImGui::CollapsingHeader("Camera view", ImGuiTreeNodeFlags_DefaultOpen))
            showCamera();
        if (ImGui::CollapsingHeader("Bookmarks", ImGuiTreeNodeFlags_DefaultOpen))
            showBookmarks();
        if (ImGui::CollapsingHeader("Shaders", ImGuiTreeNodeFlags_DefaultOpen))
            showShaderReload();
        ImGui::PopItemWidth();
    }
    ImGui::End();
}

} // namespace

std::string cameraViewArgument(const Camera& viewer)
{
    const glm::vec3 eye = viewer.worldPosition();
    return "--view " + viewText(eye, cameraTarget(viewer));
}

std::string currentStateBookmark(const Camera& viewer)
{
    return bookmarkOfCurrentState("here", viewer.worldPosition(), cameraTarget(viewer));
}

void initSettingsPanel(GLFWwindow* windowToDrawOn)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The program writes no files: no saved layout, no log.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code missing;
    if (std::filesystem::is_regular_file(panelFontPath, missing)) {
        if (panelReadsFont(panelFontPath))
            io.Fonts->AddFontFromFileTTF(panelFontPath, panelFontPixels);
        else
            std::cerr << "ERROR: the settings panel cannot read font '" << panelFontPath
                      << "'; it draws in Dear ImGui's own font" << std::endl;
    }
    ImGui::StyleColorsDark();

    // The panel passes events on itself, and only while shown.
    ImGui_ImplGlfw_InitForOpenGL(windowToDrawOn, false);
    // Its GL back end loads the entry points from libGL on its own.
    if (!ImGui_ImplOpenGL3_Init("#version 450 core")) {
        std::cerr << "ERROR: the settings panel found no OpenGL library; F12 does nothing\n";
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        return;
    }
    panelWindow = windowToDrawOn;
    program.key = glfwSetKeyCallback(windowToDrawOn, panelKeyCallback);
    program.character = glfwSetCharCallback(windowToDrawOn, panelCharCallback);
    program.mouseButton = glfwSetMouseButtonCallback(windowToDrawOn, panelMouseButtonCallback);
    program.scroll = glfwSetScrollCallback(windowToDrawOn, panelScrollCallback);
    program.cursorEnter = glfwSetCursorEnterCallback(windowToDrawOn, panelCursorEnterCallback);
    program.focus = glfwSetWindowFocusCallback(windowToDrawOn, panelFocusCallback);

    windowPassesTimed = driverTimesWindowPasses(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    loadPanelBookmarks();
}

void shutdownSettingsPanel()
{
    if (!panelWindow)
        return;
    if (shown)
        toggleSettingsPanel();
    glfwSetKeyCallback(panelWindow, program.key);
    glfwSetCharCallback(panelWindow, program.character);
    glfwSetMouseButtonCallback(panelWindow, program.mouseButton);
    glfwSetScrollCallback(panelWindow, program.scroll);
    glfwSetCursorEnterCallback(panelWindow, program.cursorEnter);
    glfwSetWindowFocusCallback(panelWindow, program.focus);
    program = ProgramCallbacks();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    panelWindow = nullptr;
    lastPanelFrame.reset();
}

void toggleSettingsPanel()
{
    if (!panelWindow)
        return;
    shown = !shown;
    if (shown) {
        releasePointer();
        startTimings();
    } else {
        stopTimings();
        capturePointer();
    }
}

bool settingsPanelShown()
{
    return shown;
}

bool settingsPanelTakesKeys()
{
    // shown is tested first because GetIO needs a context, and there is none after a failed
    // initialisation or a shutdown.
    return shown && ImGui::GetIO().WantCaptureKeyboard;
}

void drawSettingsPanel()
{
    if (!shown)
        return;
    timings->endFrame();
    drawComparisonOverFrame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    // The GLFW back end measures the frame on GLFW's timer, which goes back to 0 at a restart:
    // its step would then be negative.
    ImGui::GetIO().DeltaTime = panelFrameSeconds();
    ImGui::NewFrame();
    buildPanel();
    ImGui::Render();
    if (camera)
        camera->flightKeysReleased = ImGui::GetIO().WantCaptureKeyboard;

    // The panel's colours are meant as they are written: no sRGB encoding on the way.
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, panelDebugGroup, -1, "settings panel");
    glDisable(GL_FRAMEBUFFER_SRGB);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glEnable(GL_FRAMEBUFFER_SRGB);
    glPopDebugGroup();
}
