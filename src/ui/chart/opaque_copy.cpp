#include "ui/chart/opaque_copy.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <cstring>

namespace ui {
namespace {

// The image the painter writes into, when its rows can take plain copies of
// opaque RGB32 pixels.
QImage* CopyableDevice(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
      format != QImage::Format_ARGB32) {
    return nullptr;
  }
  // A shared image would be copied at the first write, away from the
  // painter's buffer.
  if (image->devicePixelRatio() != 1.0 || !image->isDetached()) return nullptr;
  return image;
}

}  // namespace

void CopyOpaque(QPainter& painter, const QRect& target, const QImage& source, const QPoint& from) {
  const QTransform transform = painter.deviceTransform();
  QImage* device = transform.type() <= QTransform::TxTranslate && source.format() == QImage::Format_RGB32
                       ? CopyableDevice(painter)
                       : nullptr;
  if (device == nullptr) {
    painter.drawImage(target, source, QRect(from, target.size()));
    return;
  }
  // Whole pixels only: a fractional move is left to the painter.
  const QPointF moved = transform.map(QPointF(target.topLeft()));
  const QPoint at = moved.toPoint();
  if (QPointF(at) != moved) {
    painter.drawImage(target, source, QRect(from, target.size()));
    return;
  }
  // Within both images.
  const QPoint offset = at - from;  // from the source's pixels to the device's
  const QRect to = QRect(at, target.size()) & device->rect() & source.rect().translated(offset);
  if (to.isEmpty()) return;
  const QRect read = to.translated(-offset);
  uchar* bits = device->bits();
  const auto rowBytes = static_cast<std::size_t>(to.width()) * 4;
  for (int row = 0; row < to.height(); ++row) {
    std::memcpy(bits + (to.top() + row) * device->bytesPerLine() + static_cast<qsizetype>(to.left()) * 4,
                source.constScanLine(read.top() + row) + static_cast<qsizetype>(read.left()) * 4, rowBytes);
  }
}

}  // namespace ui
