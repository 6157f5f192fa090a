/*
 * Paints a small landscape picture in memory for an advertiser picked by serial number. Each pixel
 * starts as a sky gradient and is then blended in turn with the sun's glow, the sun's disc, the
 * far hills and the near hills, so later layers cover earlier ones. The result depends on nothing
 * but the serial and the constant table, which lets it be made on any thread.
 */
#include "engine/adsdk/AdCreative.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wf {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct Advertiser {
    const char* headline;
    const char* tagline;
    Color skyTop, skyBottom, sun, hillsFar, hillsNear, accent;
};

// Invented for this game; none is a real brand.
const std::array<Advertiser, 4> kAdvertisers{{
    {"Lantern Lemonade",
     "Squeezed at dawn, poured at dusk",
     {0.98f, 0.62f, 0.32f, 1},
     {1.0f, 0.88f, 0.55f, 1},
     {1.0f, 0.97f, 0.8f, 1},
     {0.83f, 0.47f, 0.33f, 1},
     {0.55f, 0.3f, 0.25f, 1},
     {0.95f, 0.55f, 0.15f, 1}},
    {"Fernwood Boots",
     "Made for the long way round",
     {0.35f, 0.6f, 0.85f, 1},
     {0.75f, 0.88f, 0.95f, 1},
     {1.0f, 0.95f, 0.75f, 1},
     {0.36f, 0.58f, 0.4f, 1},
     {0.2f, 0.4f, 0.25f, 1},
     {0.25f, 0.55f, 0.3f, 1}},
    {"Cloudberry Maps",
     "Every path, folded small",
     {0.45f, 0.35f, 0.7f, 1},
     {0.95f, 0.7f, 0.75f, 1},
     {1.0f, 0.85f, 0.6f, 1},
     {0.55f, 0.4f, 0.62f, 1},
     {0.32f, 0.24f, 0.45f, 1},
     {0.8f, 0.35f, 0.5f, 1}},
    {"Tidewater Tea",
     "A calm cup after the climb",
     {0.2f, 0.45f, 0.55f, 1},
     {0.6f, 0.85f, 0.8f, 1},
     {0.98f, 1.0f, 0.9f, 1},
     {0.3f, 0.55f, 0.55f, 1},
     {0.15f, 0.35f, 0.4f, 1},
     {0.15f, 0.55f, 0.6f, 1}},
}};

// Linear blend: t = 0 gives a, t = 1 gives b. The result is opaque whatever the alpha of the
// inputs.
Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

std::uint8_t byte(float v) {
    // Adding 0.5 before the cut rounds to the nearest step, so 0.5 becomes 128; the clamp keeps
    // the result within 0 to 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

AdCreative makeAdCreative(std::uint64_t serial) {
    // The serial wraps around the table: with four entries, serial 5 takes entry 1.
    const Advertiser& ad = kAdvertisers[serial % kAdvertisers.size()];
    auto picture = std::make_shared<Image>();
    picture->width = kWidth;
    picture->height = kHeight;
    picture->rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    const float sunX = kWidth * 0.72f, sunY = kHeight * 0.38f, sunR = kHeight * 0.16f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            Color c = mix(ad.skyTop, ad.skyBottom, fy / kHeight);
            // Edges blend over a pixel so the card stays smooth when scaled up.
            const float d = std::hypot(fx - sunX, fy - sunY);
            // The glow has strength 0.35 up to the disc's edge and fades to nothing at 1.6 times
            // the radius, about 69 pixels from the centre.
            c = mix(c, ad.sun, std::clamp(0.35f * (1 - (d - sunR) / (sunR * 0.6f)), 0.0f, 0.35f));
            // Coverage of the disc: 1 from half a pixel inside the edge, 0.5 on it, 0 from half a
            // pixel outside.
            c = mix(c, ad.sun, std::clamp(sunR - d + 0.5f, 0.0f, 1.0f));
            // Height of the far ridge in this column, as y counted downwards. The waves keep it
            // between 0.53 and 0.71 of the picture height, and the near ridge between 0.71 and
            // 0.85, so the near hills never rise above the far ones.
            const float far =
                kHeight * (0.62f + 0.06f * std::sin(fx * 0.017f + 1.3f) + 0.03f * std::sin(fx * 0.05f));
            const float near =
                kHeight * (0.78f + 0.05f * std::sin(fx * 0.011f + 4.0f) + 0.02f * std::sin(fx * 0.07f));
            c = mix(c, ad.hillsFar, std::clamp(fy - far + 0.5f, 0.0f, 1.0f));
            c = mix(c, ad.hillsNear, std::clamp(fy - near + 0.5f, 0.0f, 1.0f));
            // Rows are packed without padding, four bytes to a pixel.
            std::uint8_t* p = &picture->rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = 255;
        }
    }
    return {picture, ad.headline, ad.tagline, ad.accent};
}

}  // namespace wf
