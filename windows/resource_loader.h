#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quillon {

// The program's own images and texts by id (windows/resource.h). An unknown id
// gives a null pixmap, a null icon or an empty text.
QPixmap LoadBitmapResource(int id);
QIcon LoadIconResource(int id);
QString LoadStringResource(int id);

}  // namespace quillon
