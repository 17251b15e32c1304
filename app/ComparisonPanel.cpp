/*
 * Keeps the comparison's choices between frames and applies them in two steps: the panel's
 * controls change them, and a separate call draws the result over the finished frame. Because of
 * this split the button for frame A only leaves a request, which the drawing step serves and
 * clears. Both steps work from the same divider share, so the line and the wipe's edge stay
 * together.
 */
#include "app/ComparisonPanel.h"

#include "app/Controls.h"
#include "core/ApplicationState.h"
#include "core/RenderSettings.h"
#include "render/FrameComparison.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

bool takeARequested = false;
bool comparing = false;
ComparisonView view = ComparisonView::wipe;
// The divider as a share of the window's width, so that it stays in place when the window is resized.
float dividerShare = 0.5f;
float differenceGain = 8.0f;
constexpr ImU32 dividerColour = IM_COL32(255, 255, 255, 200);

// Rounds to the nearest pixel column: a share of 0.25 in a window 1442 wide is 360.5, which gives
// 361.
int dividerColumn()
{
    return static_cast<int>(std::lround(dividerShare * static_cast<float>(windowWidth)));
}

// A press or drag of the left button away from the panel moves the divider there.
void followDividerDrag()
{
    // The hover test alone would not do: a slider dragged off the panel is still the active item,
    // and its drag must not move the divider too.
    const ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) ||
        ImGui::IsAnyItemActive() || io.DisplaySize.x <= 0.0f)
        return;
    dividerShare = std::clamp(io.MousePos.x / io.DisplaySize.x, 0.0f, 1.0f);
}

void drawDividerLine()
{
    // The background list is drawn behind every ImGui window, so the line passes under the panel.
    const ImGuiIO& io = ImGui::GetIO();
    const float x = dividerShare * io.DisplaySize.x;
    ImGui::GetBackgroundDrawList()->AddLine(ImVec2(x, 0.0f), ImVec2(x, io.DisplaySize.y), dividerColour, 2.0f);
}

} // namespace

void showComparisonSection()
{
    if (ImGui::Button("Take A"))
        takeARequested = true;
    ImGui::SameLine();
    ImGui::BeginDisabled(!comparisonFrameFits());
    ImGui::Checkbox("Compare with A", &comparing);
    ImGui::EndDisabled();
    // The radio buttons write an int, so the enum goes through a local copy and back.
    int viewChoice = static_cast<int>(view);
    ImGui::RadioButton("Wipe: A left of the divider (drag it)", &viewChoice, static_cast<int>(ComparisonView::wipe));
    ImGui::RadioButton("Difference times the gain", &viewChoice, static_cast<int>(ComparisonView::difference));
    view = static_cast<ComparisonView>(viewChoice);
    ImGui::SliderFloat("Gain", &differenceGain, 1.0f, 64.0f, "%.1f", ImGuiSliderFlags_Logarithmic);
    if (!comparisonFrameFits())
        ImGui::TextDisabled("No frame A at this window size yet.");

    ImGui::BeginDisabled(!paused);
    if (ImGui::Button("Step one frame"))
        stepOneFrame();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextDisabled("N, while paused");

    // The mouse moves the divider only while a wipe can be seen; otherwise a click in the scene
    // would shift it unnoticed.
    if (comparing && comparisonFrameFits() && view == ComparisonView::wipe) {
        followDividerDrag();
        drawDividerLine();
    }
}

void drawComparisonOverFrame()
{
    if (takeARequested) {
        takeComparisonFrame();
        takeARequested = false;
    }
    if (comparing)
        drawFrameComparison(view, dividerColumn(), differenceGain);
}
