#pragma once

// The pictures of the toolbar and option buttons, painted in code, and the
// product logo of the splash and About windows.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zq {

// The strip's picture of the action named ("mnuNew", "actRideTrack", ...);
// null for an action with none.
QIcon ToolbarIcon(const QString& action);
QIcon ModeIcon(int index);  // optMode 0..2: camera, terrain, track
QIcon MoveIcon(int index);  // optMove 0..1: relative, absolute
QIcon SizeIcon(int index);  // optSize 0..6: tiny .. gigantic, custom
QIcon ToolIcon(int index);  // optTool 0..2: square, pyramid, curve
QPixmap ProductLogo();

}  // namespace zq
