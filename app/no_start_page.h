#pragma once

#include "app/settings.h"

#include <QString>
#include <string>
#include <vector>

namespace quillon {

// The address of the program's own page (resources/pages/no_start_page.html)
// that the main window shows when `settings` give no start address it can
// load: no config.ini among `placesLooked` (where it was looked for, as the
// trace lists them), no [index] IP, or an address without a scheme. Empty when
// the start address can be loaded.
QString NoStartPageAddress(const Settings& settings, const std::vector<std::string>& placesLooked);

}  // namespace quillon
