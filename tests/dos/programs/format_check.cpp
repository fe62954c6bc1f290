// The format module's report, computed by 16-bit real-mode code on DOS.
#include "format_report.h"
#include "platform/dos/dos_services.h"

extern "C" int dos_main() {
  static kel::format_report::Text text;
  kel::format_report::build(text);
  kel::dos::write_file(1, text.bytes, static_cast<uint16_t>(text.length));
  return 0;
}
