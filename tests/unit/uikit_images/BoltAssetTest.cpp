// The bolt images shipped in assets/ load as the charging glyph loads them, one per screen
// scale, and have the shape a template needs: white, centred, filling most of the square.
#include "ImageFixtures.h"

#include <algorithm>

namespace {

using namespace images;

class BoltAsset : public DeviceFolder {};

TEST_F(BoltAsset, EachScaleIsA64PointWhiteShapeCentredInItsSquare)
{
    for (int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const std::string name = "bolt@" + std::to_string(scale) + "x.png";
        const std::string devicePath = "/Library/Application Support/Duskwell/" + name;
        std::ifstream in(std::string(DUSKWELL_ASSETS) + "/Duskwell/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " is missing from assets";
        put(devicePath, Bytes(std::istreambuf_iterator<char>(in), {}));

        auto bolt = UIImage::imageWithContentsOfFile(devicePath);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->scale(), scale);
        EXPECT_EQ(bolt->size(), CGSizeMake(64, 64));

        const int side = 64 * scale;
        int minX = side, maxX = -1, minY = side, maxY = -1;
        long covered = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const auto p = pixelAt(bolt->surface(), x, y);
                ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "not white at " << x << "," << y;
                if (p[3] < 128)
                    continue;
                ++covered;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        EXPECT_EQ(pixelAt(bolt->surface(), side / 2, side / 2)[3], 255); // solid in the middle
        EXPECT_EQ(pixelAt(bolt->surface(), 0, 0)[3], 0);
        EXPECT_GE(maxY - minY + 1, side * 85 / 100); // tall enough to read at 10 points
        EXPECT_NEAR(minX + maxX, side - 1, 2 * scale);
        EXPECT_NEAR(minY + maxY, side - 1, 2 * scale);
        const double share = static_cast<double>(covered) / (side * side);
        EXPECT_GT(share, 0.2); // a bolt, not a hairline
        EXPECT_LT(share, 0.6); // a bolt, not a block
    }
}

} // namespace
