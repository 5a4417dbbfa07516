#pragma once

namespace quillon {

constexpr int kDefaultWindowWidth = 935;
constexpr int kDefaultWindowHeight = 650;
// The self-drawn title strip above each browser.
constexpr int kTitleBarHeight = 28;
// The mark by which a later start finds the running instance's main window.
constexpr int kWindowMarkValue = 1999;
constexpr char g_propName[] = "qandor";

}  // namespace quillon
