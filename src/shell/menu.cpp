#include "shell/menu.h"

#include "console/screen.h"
#include "resources/catalog.h"
#include "shell/recovery.h"

namespace kel {

int run_menu() {
  load_colour_set(g_colour_set, 98);
  load_colour_set(g_monochrome_set, 99);
  if (init_video() != 0) fatal_message(17);
  return kExitNormal;
}

}  // namespace kel
