#pragma once

// Ids of the program's images and texts; windows/resource_loader.h finds them.
namespace quillon {

constexpr int IDS_ABOUT_MENU = 101;
constexpr int IDI_APP = 128;
constexpr int IDB_TITLE_BG = 132;
constexpr int IDB_MAX_PRESSED = 144;
constexpr int IDB_MAX = 145;
constexpr int IDB_MIN_PRESSED = 146;
constexpr int IDB_MIN = 147;
constexpr int IDB_RESTORE_PRESSED = 148;
constexpr int IDB_RESTORE = 149;
constexpr int IDI_CLOSE = 151;
constexpr int IDI_CLOSE_HOT = 152;

}  // namespace quillon
