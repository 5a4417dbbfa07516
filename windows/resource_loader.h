#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quillon {

// The program's own images and texts by id (windows/resource.h). An unknown id
// gives a null pixmap, a null icon or an empty text.
//
// A bitmap comes drawn for a device pixel ratio of 1 and of 2: a ratio above 1
// gives the one drawn for 2, with that device pixel ratio, so that it covers
// the same logical size. An icon holds an image for each ratio; QIcon::pixmap
// with the target's ratio picks it.
QPixmap LoadBitmapResource(int id, qreal devicePixelRatio = 1.0);
QIcon LoadIconResource(int id);
QString LoadStringResource(int id);

}  // namespace quillon
