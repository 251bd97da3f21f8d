// The splash pictures and each level's loading picture: 1024 x 768 TGA files
// with block lettering, and the narrow press-Enter strip.
#include <cmath>
#include <string>
#include <vector>

#include "datagen.h"
#include "levels.h"

using namespace datagen;

namespace {

constexpr int pictureWidth = 1024, pictureHeight = 768;

// Vertical gradient from bottom colour to top colour.
Image gradient(int width, int height, Rgba bottom, Rgba top) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const float f = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        const Rgba c(static_cast<std::uint8_t>(bottom.r + (top.r - bottom.r) * f),
                     static_cast<std::uint8_t>(bottom.g + (top.g - bottom.g) * f),
                     static_cast<std::uint8_t>(bottom.b + (top.b - bottom.b) * f), 255);
        image.fillRect(0, y, width, 1, c);
    }
    return image;
}

// A thin frame just inside the picture's border.
void frame(Image& image, int inset, int thickness, Rgba colour) {
    image.fillRect(inset, inset, image.width - 2 * inset, thickness, colour);
    image.fillRect(inset, image.height - inset - thickness, image.width - 2 * inset, thickness, colour);
    image.fillRect(inset, inset, thickness, image.height - 2 * inset, colour);
    image.fillRect(image.width - inset - thickness, inset, thickness, image.height - 2 * inset, colour);
}

// Text with a one-cell drop shadow, centred.
void title(Image& image, int y, int scale, const std::string& text, Rgba colour) {
    image.textCentred(y - scale / 2, scale, text, Rgba(0, 0, 0, 255));
    image.textCentred(y, scale, text, colour);
}

}  // namespace

void generatePictures() {
    const Rgba white(255, 255, 255, 255), amber(255, 190, 60, 255), grey(150, 150, 160, 255);

    {  // Title picture, shown from 10.1 s under the press-Enter strip.
        Image intro = gradient(pictureWidth, pictureHeight, Rgba(10, 12, 30, 255), Rgba(40, 60, 110, 255));
        frame(intro, 24, 6, amber);
        title(intro, 430, 20, "QUORVANE", amber);
        title(intro, 330, 5, "THREE BALLS - THREE MACHINES", white);
        title(intro, 250, 4, "VERSION 0.1A", grey);  // clear of the press-Enter strip
        writeTga("Common\\intropic.tga", intro);
    }
    {  // Studio logo.
        Image logo(pictureWidth, pictureHeight, Rgba(0, 0, 0, 255));
        for (int r = 0; r < 5; ++r) {
            const int size = 200 - 36 * r;
            const std::uint8_t shade = static_cast<std::uint8_t>(60 + 35 * r);
            logo.fillRect(512 - size / 2, 470 - size / 2, size, size, Rgba(shade, shade / 2, 20, 255));
        }
        title(logo, 250, 12, "PRELVOX", white);
        title(logo, 190, 4, "GAME STUDIO", grey);
        writeTga("Common\\Prelvox.tga", logo);
    }
    {
        Image presents(pictureWidth, pictureHeight, Rgba(0, 0, 0, 255));
        title(presents, 360, 10, "PRESENTS", white);
        writeTga("Common\\presents.tga", presents);
    }
    for (const GeneratedLevel& generated : generatedLevels()) {  // each level's loading picture
        const LevelPicture& level = generated.picture;
        Image picture = gradient(pictureWidth, pictureHeight, level.bottom, level.top);
        frame(picture, 24, 6, amber);
        title(picture, 420, 16, level.heading, amber);
        title(picture, 300, 7, level.subtitle, white);
        title(picture, 100, 4, "LOADING...", grey);
        writeTga(level.path, picture);
    }
    {
        Image end = gradient(pictureWidth, pictureHeight, Rgba(40, 20, 0, 255), Rgba(120, 80, 10, 255));
        frame(end, 24, 6, white);
        title(end, 420, 18, "THE END", amber);
        title(end, 300, 6, allLevelsDoneLine(static_cast<int>(generatedLevels().size())), white);
        title(end, 200, 5, "THANK YOU FOR PLAYING", white);
        writeTga("Common\\ENDE.tga", end);
    }
    {  // The strip is drawn additively and pulses: white text on black.
        Image strip(512, 156, Rgba(0, 0, 0, 255));
        strip.textCentred(54, 7, "PRESS ENTER", white);
        writeTga("Common\\pressenter.tga", strip);
    }
}
