// Copying an opaque image onto a painter's device gives the same pixels as
// the painter's own drawImage, whether the rows are copied straight (moved
// painters, targets reaching past the device's edge) or the painter draws
// (scaled painters, devices that are not images).

#include "ui/chart/opaque_copy.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage Pattern() {
  QImage image(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
  }
  return image;
}

struct CopyCase {
  const char* name;
  QImage::Format deviceFormat;
  QPoint move;    // the painter's translation
  qreal scale;    // the painter's scale
  QRect target;   // in the painter's coordinates
  QPoint from;    // in the source
};

class OpaqueCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(OpaqueCopy, EqualsDrawImage) {
  const CopyCase& c = GetParam();
  const QImage source = Pattern();
  auto paint = [&](bool ours) {
    QImage device(50, 40, c.deviceFormat);
    device.fill(qRgb(1, 2, 3));
    QPainter painter(&device);
    painter.translate(c.move);
    painter.scale(c.scale, c.scale);
    if (ours) {
      ui::CopyOpaque(painter, c.target, source, c.from);
    } else {
      painter.drawImage(c.target, source, QRect(c.from, c.target.size()));
    }
    painter.end();
    return device.convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_EQ(paint(false), paint(true));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpaqueCopy,
    testing::Values(CopyCase{"Inside", QImage::Format_RGB32, {0, 0}, 1.0, {5, 6, 10, 12}, {3, 4}},
                    CopyCase{"Moved", QImage::Format_ARGB32_Premultiplied, {7, 3}, 1.0, {5, 6, 10, 12}, {3, 4}},
                    CopyCase{"PastTheRightAndBottom", QImage::Format_RGB32, {20, 20}, 1.0, {10, 10, 30, 25}, {0, 0}},
                    CopyCase{"PastTheLeftAndTop", QImage::Format_ARGB32_Premultiplied, {-8, -5}, 1.0, {2, 1, 20, 20}, {4, 4}},
                    CopyCase{"PastTheSourcesEdge", QImage::Format_RGB32, {0, 0}, 1.0, {0, 0, 20, 20}, {30, 20}},
                    CopyCase{"Scaled", QImage::Format_RGB32, {0, 0}, 2.0, {1, 1, 10, 10}, {3, 4}},
                    CopyCase{"OtherFormat", QImage::Format_RGB16, {2, 2}, 1.0, {1, 1, 10, 10}, {3, 4}}),
    [](const auto& info) { return info.param.name; });

// A shared image is not written through: its other holder keeps its pixels.
TEST(OpaqueCopyShared, LeavesTheOtherHolderAlone) {
  QImage device(20, 20, QImage::Format_RGB32);
  device.fill(qRgb(9, 9, 9));
  const QImage other = device;  // shares the pixels until one is written
  {
    QPainter painter(&device);
    ui::CopyOpaque(painter, QRect(0, 0, 10, 10), Pattern(), QPoint(5, 5));
  }
  EXPECT_EQ(qRgb(9, 9, 9), other.pixel(2, 2));
  EXPECT_EQ(Pattern().pixel(7, 7), device.pixel(2, 2));
}

}  // namespace
