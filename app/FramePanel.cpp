/*
 * Builds the frame map, its enlarged image and the texel probe on top of one lazily made preview
 * object, which holds the image slots, the selection and the look. Opening the section hooks that
 * object up as the frame's image observer, so images are gathered while later frames render and
 * shown from the slots. A click on a thumbnail sets the selected index, which the large view reads
 * later in the same build. Closing the section only unhooks the observer; releasing also destroys
 * the preview, after unhooking it.
 */
#include "app/FramePanel.h"

#include "app/LivePassTimings.h"
#include "core/ApplicationState.h"
#include "core/PassNotes.h"
#include "core/Tunables.h"
#include "render/FramePreview.h"
#include "render/FrameTable.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Null until the section is first opened; the helpers below use it unchecked, because they run
// only after showFrameSection has made it.
std::unique_ptr<FramePreview> preview;

// The texture's GL name is carried inside the pointer-sized id and is never dereferenced; widening
// it to intptr_t first makes the sizes match.
ImTextureID textureId(GLuint texture)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

// GL's images start at the bottom row, Dear ImGui's at the top.
const ImVec2 topLeftUv(0.0f, 1.0f);
const ImVec2 bottomRightUv(1.0f, 0.0f);

// The note on the pass's technique, as the tooltip of its name.
void showPassNote(FramePass pass)
{
    // Refers to the item submitted just before, so this has to be called directly after the pass's
    // name.
    if (!ImGui::IsItemHovered())
        return;
    const PassNote& note = passNote(pass);
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
    ImGui::TextUnformatted(note.does);
    ImGui::TextDisabled("Look for: %s", note.lookFor);
    std::string settings;
    // Joins the names with commas; the separator goes before every name but the first.
    for (const char* setting : note.settings)
        settings += (settings.empty() ? "" : ", ") + std::string(setting);
    if (!settings.empty())
        ImGui::TextDisabled("Settings: %s", settings.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// The pass's name (its note as the tooltip) and its time, from the panel's timings.
void showPassTime(const LivePassTimings& timings, FramePass pass)
{
    ImGui::TextUnformatted(framePassName(pass));
    showPassNote(pass);
    // A GPU figure needs both a pass the driver can time and at least one result read back, so a
    // pass that has just started shows its CPU time alone.
    if (!timings.ranLastFrame(pass))
        ImGui::TextDisabled("off");
    else if (timings.timesOnDriver(pass) && !timings.driverMs(pass).empty())
        ImGui::TextDisabled("CPU %.2f, GPU %.2f ms", timings.processorMs(pass).mean(), timings.driverMs(pass).mean());
    else
        ImGui::TextDisabled("CPU %.2f ms", timings.processorMs(pass).mean());
}

void showThumbnails(const FramePassRow& row)
{
    std::vector<FramePreview::Slot>& slots = preview->slots();
    const float side = static_cast<float>(FramePreview::thumbnailSide);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // n thumbnails need n sides and n - 1 gaps, hence the one spacing added to the width. With a
    // side of 96, a spacing of 8 and 400 available, 408 / 104 gives 3 on a line. The max keeps a
    // narrow column from dividing by zero below.
    const int perLine = std::max(1, static_cast<int>((ImGui::GetContentRegionAvail().x + spacing) / (side + spacing)));
    int shown = 0;
    for (size_t index = 0; index < slots.size(); ++index) {
        const FramePreview::Slot& slot = slots[index];
        // Slots of all passes share one list; those of this row are told by the address of their
        // table row, so the row must be a reference into the table and not a copy.
        if (slot.row != &row)
            continue;
        // Counts shown slots, not list indices: with 3 on a line, the 1st and 4th start a line and
        // the others stay beside their neighbour.
        if (shown++ % perLine != 0)
            ImGui::SameLine();
        ImGui::BeginGroup();
        // The slot's index keeps the image buttons apart even when two slots would show the same
        // texture.
        ImGui::PushID(static_cast<int>(index));
        if (slot.seenLastFrame && slot.thumbnail != 0) {
            const ImVec2 size(static_cast<float>(slot.thumbnailSize.x), static_cast<float>(slot.thumbnailSize.y));
            if (ImGui::ImageButton(textureId(slot.thumbnail), size, topLeftUv, bottomRightUv, 0))
                preview->selected = static_cast<int>(index);
        } else {
            // Holds the thumbnail's width with one text line's height, so the name below keeps its
            // place while there is no image.
            ImGui::Dummy(ImVec2(side, ImGui::GetTextLineHeight()));
        }
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + side);
        ImGui::TextDisabled("%s", slot.image->name);
        ImGui::PopTextWrapPos();
        ImGui::PopID();
        ImGui::EndGroup();
    }
}

// Beside the settings, over the rest of the window: a row for each pass of the frame table.
void showFrameMap(const LivePassTimings& timings)
{
    constexpr float besideThePanel = 540.0f;
    constexpr float margin = 10.0f;
    ImGui::SetNextWindowPos(ImVec2(besideThePanel, margin), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::max(300.0f, static_cast<float>(windowWidth) - besideThePanel - margin),
                                    static_cast<float>(windowHeight) - 2.0f * margin),
                             ImGuiCond_FirstUseEver);
    // EndTable may be called only when BeginTable returned true, while End is due even when the
    // window is collapsed.
    if (ImGui::Begin("Frame map") &&
        ImGui::BeginTable("frame", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("pass", ImGuiTableColumnFlags_WidthFixed, 200.0f);
        ImGui::TableSetupColumn("what it writes");
        ImGui::TableHeadersRow();
        for (const FramePassRow& row : frameTable()) {
            ImGui::PushID(static_cast<int>(row.pass));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            showPassTime(timings, row.pass);
            ImGui::TableNextColumn();
            showThumbnails(row);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

void showProbe()
{
    const std::optional<ProbedTexel>& probed = preview->probed();
    // The last probed texel may belong to an image chosen earlier; its values are not shown under
    // the new one.
    if (!probed || probed->slot != preview->selected) {
        ImGui::TextDisabled("Point at the image for its texel's values.");
        return;
    }
    const glm::vec4& value = probed->value;
    // Turns a 0 to 1 share back into the stored byte: 0.5 gives 127.5, rounded to 128.
    const auto byte = [](float share) { return static_cast<int>(std::lround(share * 255.0f)); };
    if (probed->bytes)
        ImGui::Text("texel %d, %d: %d %d %d %d", probed->texel.x, probed->texel.y, byte(value.r), byte(value.g),
                    byte(value.b), byte(value.a));
    else
        ImGui::Text("texel %d, %d: %.6g %.6g %.6g %.6g", probed->texel.x, probed->texel.y, value.r, value.g, value.b,
                    value.a);
}

// The look's controls, the image as they show it, and the probe under the cursor.
void showChosenImage(FramePreview::Slot& slot)
{
    ImGui::Text("%s: %s, %d x %d", framePassName(slot.row->pass), slot.image->name, slot.imageSize.x, slot.imageSize.y);
    PreviewLook& look = slot.look;
    // The combo stores the position in this list, so look.channel is 0 to 3 for a single channel
    // and 4 for all; the order must not change on its own.
    const char* const channels[] = {"R", "G", "B", "A", "all"};
    ImGui::Combo("channel", &look.channel, channels, IM_ARRAYSIZE(channels));
    ImGui::DragFloat("min", &look.minimum, 0.001f, 0.0f, 0.0f, "%.5g");
    ImGui::DragFloat("max", &look.maximum, 0.001f, 0.0f, 0.0f, "%.5g");
    if (ImGui::Button("fit"))
        preview->fitRange();
    ImGui::SameLine();
    ImGui::Checkbox("depth linearised", &look.linearDepth);
    ImGui::SameLine();
    ImGui::Checkbox("sRGB", &look.encodeSRGB);
    ImGui::SliderFloat("zoom", &preview->zoom, 1.0f, 64.0f, "%.1f x", ImGuiSliderFlags_Logarithmic);
    // The controls above stay usable without an image; only the picture and the probe are left
    // out.
    if (preview->largeView() == 0 || !slot.seenLastFrame) {
        ImGui::TextDisabled("(its pass did not run)");
        return;
    }
    const glm::ivec2 viewSize = preview->largeViewSize();
    const ImVec2 size(static_cast<float>(viewSize.x), static_cast<float>(viewSize.y));
    // Read before the image is submitted, since that moves the cursor on past it.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Image(textureId(preview->largeView()), size, topLeftUv, bottomRightUv);
    if (ImGui::IsItemHovered()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // Mouse position to image share to texel, with y turned to count from the bottom. In a
        // view 200 high, 50 below its top is 0.75; if the region starts at 0.25 and spans 0.5,
        // that is 0.625 of the image, or row 320 of 512.
        const glm::vec2 inView((mouse.x - origin.x) / size.x, 1.0f - (mouse.y - origin.y) / size.y);
        const glm::vec4 region = preview->largeViewRegion();
        const glm::vec2 inImage = glm::vec2(region.x, region.y) + inView * glm::vec2(region.z, region.w);
        preview->probe(glm::ivec2(glm::floor(inImage * glm::vec2(slot.imageSize))));
        // A click centres the zoom there.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            preview->centre = inImage;
    }
    showProbe();
}

// The chosen image in a window of its own.
void showLargeView()
{
    if (preview->selected < 0)
        return;
    // The window's close button clears this flag. The selection is dropped only after End, so the
    // slot drawn above is still the chosen one.
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(FramePreview::largeViewSide + 40.0f, FramePreview::largeViewSide + 220.0f),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Frame image", &open))
        showChosenImage(preview->slots()[static_cast<size_t>(preview->selected)]);
    ImGui::End();
    if (!open)
        preview->selected = -1;
}

} // namespace

void showFrameSection(const LivePassTimings& timings)
{
    // The setting drives the header and the header writes back, so a click and a change made
    // elsewhere both take effect.
    ImGui::SetNextItemOpen(tunables.panel.frameMap);
    tunables.panel.frameMap = ImGui::CollapsingHeader("Frame");
    if (!tunables.panel.frameMap) {
        hideFrameMap();
        return;
    }
    ImGui::TextWrapped("The frame map beside: every pass in order with its time and live images of what it "
                       "writes. Click one to see it large, with its texels' values under the cursor.");
    if (!preview)
        preview = std::make_unique<FramePreview>();
    // Set again on every build, which hooks the preview up once more after the panel was hidden.
    frameImageObserver = preview.get();
    showFrameMap(timings);
    showLargeView();
}

void endFrameMapFrame()
{
    // Does nothing unless this preview is the one observing, so another observer's frame is left
    // alone; hideFrameMap checks the same.
    if (preview && frameImageObserver == preview.get())
        preview->endFrame();
}

void hideFrameMap()
{
    if (preview && frameImageObserver == preview.get())
        frameImageObserver = nullptr;
}

void releaseFrameMap()
{
    // Unhook first: the observer is a plain pointer and would dangle once the preview is gone.
    hideFrameMap();
    preview.reset();
}
