#pragma once

#include "rtf/FontAccess.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace quillstow::rtf {

// Draws a Windows metafile (\wmetafile) at `size` pixels: lines, shapes, text and bitmaps,
// the records pictures mostly hold; other records are passed over. Every read is checked
// against the data, and the work is bounded by the data's size and the limits in Limits.h,
// so hostile bytes give at worst an empty or partial picture. A null image when the data is
// no metafile. Its text is drawn only when the fonts are there to draw it with.
QImage drawMetafile(QByteArrayView data, QSize size, Fonts fonts);

} // namespace quillstow::rtf
