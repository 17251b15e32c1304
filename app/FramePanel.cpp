#include "app/FramePanel.h"

#include "app/LivePassTimings.h"
#include "core/Tunables.h"
#include "render/FramePreview.h"
#include "render/FrameTable.h"

#include <imgui.h>

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<FramePreview> preview;

ImTextureID textureId(GLuint texture)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

// GL's images start at the bottom row, Dear ImGui's at the top.
const ImVec2 topLeftUv(0.0f, 1.0f);
const ImVec2 bottomRightUv(1.0f, 0.0f);

void showPassTime(const LivePassTimings& timings, FramePass pass)
{
    ImGui::TextUnformatted(framePassName(pass));
    ImGui::SameLine();
    if (!timings.ranLastFrame(pass))
        ImGui::TextDisabled("off");
    else if (timings.timesOnDriver(pass) && !timings.driverMs(pass).empty())
        ImGui::TextDisabled("CPU %.2f ms, GPU %.2f ms", timings.processorMs(pass).mean(),
                            timings.driverMs(pass).mean());
    else
        ImGui::TextDisabled("CPU %.2f ms", timings.processorMs(pass).mean());
}

void showThumbnails(const FramePassRow& row)
{
    std::vector<FramePreview::Slot>& slots = preview->slots();
    bool first = true;
    for (size_t index = 0; index < slots.size(); ++index) {
        const FramePreview::Slot& slot = slots[index];
        if (slot.row != &row)
            continue;
        const ImVec2 size(static_cast<float>(slot.thumbnailSize.x), static_cast<float>(slot.thumbnailSize.y));
        if (!first && ImGui::GetContentRegionAvail().x > size.x + ImGui::GetStyle().ItemSpacing.x)
            ImGui::SameLine();
        first = false;
        ImGui::BeginGroup();
        ImGui::PushID(static_cast<int>(index));
        if (slot.seenLastFrame && slot.thumbnail != 0) {
            if (ImGui::ImageButton(textureId(slot.thumbnail), size, topLeftUv, bottomRightUv, 0))
                preview->selected = static_cast<int>(index);
        } else {
            ImGui::TextDisabled("(not drawn)");
        }
        ImGui::TextDisabled("%s", slot.image->name);
        ImGui::PopID();
        ImGui::EndGroup();
    }
}

void showProbe()
{
    const std::optional<ProbedTexel>& probed = preview->probed();
    if (!probed || probed->slot != preview->selected) {
        ImGui::TextDisabled("Point at the image for its texel's values.");
        return;
    }
    const glm::vec4& value = probed->value;
    if (probed->bytes)
        ImGui::Text("texel %d, %d: %d %d %d %d", probed->texel.x, probed->texel.y, static_cast<int>(value.r * 255.0f + 0.5f),
                    static_cast<int>(value.g * 255.0f + 0.5f), static_cast<int>(value.b * 255.0f + 0.5f),
                    static_cast<int>(value.a * 255.0f + 0.5f));
    else
        ImGui::Text("texel %d, %d: %.6g %.6g %.6g %.6g", probed->texel.x, probed->texel.y, value.r, value.g, value.b,
                    value.a);
}

void showLargeView()
{
    if (preview->selected < 0)
        return;
    FramePreview::Slot& slot = preview->slots()[static_cast<size_t>(preview->selected)];
    ImGui::Separator();
    ImGui::Text("%s: %s, %d x %d", framePassName(slot.row->pass), slot.image->name, slot.imageSize.x,
                slot.imageSize.y);
    PreviewLook& look = slot.look;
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
    if (preview->largeView() == 0 || !slot.seenLastFrame) {
        ImGui::TextDisabled("(not drawn this frame)");
        return;
    }
    const glm::ivec2 viewSize = preview->largeViewSize();
    const ImVec2 size(static_cast<float>(viewSize.x), static_cast<float>(viewSize.y));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Image(textureId(preview->largeView()), size, topLeftUv, bottomRightUv);
    if (ImGui::IsItemHovered()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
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

} // namespace

void showFrameSection(const LivePassTimings& timings)
{
    ImGui::SetNextItemOpen(tunables.panel.frameMap);
    tunables.panel.frameMap = ImGui::CollapsingHeader("Frame");
    if (!tunables.panel.frameMap) {
        hideFrameMap();
        return;
    }
    if (!preview)
        preview = std::make_unique<FramePreview>();
    frameImageObserver = preview.get();
    for (const FramePassRow& row : frameTable()) {
        ImGui::PushID(static_cast<int>(row.pass));
        showPassTime(timings, row.pass);
        showThumbnails(row);
        ImGui::PopID();
    }
    showLargeView();
}

void endFrameMapFrame()
{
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
    hideFrameMap();
    preview.reset();
}
