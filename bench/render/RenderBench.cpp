// Cost of an offscreen frame (Mesa llvmpipe on the build machine) and of text layout.
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace wf {
namespace {

// Mixes Latin and Cyrillic, so layout meets multi-byte UTF-8 as well as ASCII.
const char* const kParagraph =
    "The gate of the old fort is shut. Bring the bronze key from the miller's house, and mind the "
    "wolves on the hill road: they hunt in threes after dark. Привет, путник!";

// Makes ten commands: a panel, a paragraph wrapped inside it and eight short labels, so the UI
// share of a frame covers rectangles, wrapping and centred text.
DrawList hud() {
    DrawList ui;
    DrawCommand panel;
    panel.kind = DrawCommand::Kind::Rect;
    panel.rect = {10, 10, 300, 120};
    panel.color = {0, 0, 0, 0.5f};
    ui.commands.push_back(panel);
    DrawCommand text;
    text.kind = DrawCommand::Kind::Text;
    text.rect = {16, 14, 288, 112};
    text.text = kParagraph;
    text.wordWrap = true;
    ui.commands.push_back(text);
    for (int i = 0; i < 8; ++i) {
        // Starts as a copy of the paragraph's command, so whatever must differ is set again below.
        // Label 7 starts at x = 416 and ends at 472, inside the 480-wide target.
        DrawCommand label = text;
        label.rect = {float(10 + 58 * i), 230, 56, 30};
        label.text = "Coins " + std::to_string(i * 7);
        label.alignment = TextAnchor::MiddleCenter;
        label.wordWrap = false;
        ui.commands.push_back(label);
    }
    return ui;
}

// One frame of `items` lit meshes plus a HUD at 480 × 270, read back as a screenshot would be.
void BM_OffscreenFrame(benchmark::State& state) {
    OffscreenContext context;
    Renderer renderer(context);
    RenderTarget target(480, 270);
    FrameDesc frame;
    frame.camera.position = {0, 6, -14};
    frame.camera.rotation = fromEuler(20, 0, 0);
    // All items share these two meshes, so a larger count adds draws without adding mesh data.
    const auto box = std::make_shared<const MeshData>(MeshData::primitive("box"));
    const auto sphere = std::make_shared<const MeshData>(MeshData::primitive("sphere"));
    const int items = static_cast<int>(state.range(0));
    for (int i = 0; i < items; ++i) {
        DrawItem item;
        item.mesh = i % 2 ? sphere : box;
        // Rows of 20 going back along z: item 45 is a sphere at x = -5, z = 2, turned 765 degrees
        // about y.
        item.world =
            trs({float(i % 20) - 10, 0.5f, float(i / 20)}, fromEuler(0, float(i * 17), 0), vec3::one);
        item.material.color = {0.8f, 0.3f + 0.01f * float(i % 50), 0.2f, 1};
        frame.items.push_back(item);
    }
    const DrawList ui = hud();
    for (auto _ : state) {
        renderer.render(frame, ui, target);
        // Reading the pixels back makes the drawing finish within the timed pass; otherwise queued
        // work could escape the measurement.
        benchmark::DoNotOptimize(target.readPixels());
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_OffscreenFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TextLayout(benchmark::State& state) {
    Font font(Font::find(""));
    font.layout(kParagraph, 14, {0, 0, 300, 200}, TextAnchor::UpperLeft, true);  // glyphs rasterised once
    for (auto _ : state)
        benchmark::DoNotOptimize(font.layout(kParagraph, 14, {0, 0, 300, 200}, TextAnchor::UpperLeft, true));
    // strlen counts bytes, not characters, so each Cyrillic letter adds two to the reported rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::strlen(kParagraph)));
}
BENCHMARK(BM_TextLayout);

void BM_MeasureText(benchmark::State& state) {
    Font font(Font::find(""));
    for (auto _ : state) benchmark::DoNotOptimize(font.measure("Coins 1234", 14));
}
BENCHMARK(BM_MeasureText);

}  // namespace
}  // namespace wf
