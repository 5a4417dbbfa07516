#pragma once

#include <QWebEngineScript>

namespace quillon {

// This engine never creates a pop-up browser, yet window.open() hands the page
// a live window object for the one it refused, and a page checking for a
// blocked pop-up would take it as open. In every frame, before any page
// script, window.open() still asks as it did (no more than 21 times in 10 s)
// and then gives null, as an engine that refused the pop-up does.
QWebEngineScript RefusedPopupsScript();

}  // namespace quillon
