/*
 * Picks the printer from the setting's first characters: a leading "/" means a device file,
 * anything else a print queue.
 */
#include "channels/printer_setting.h"

#include <string>

#include "channels/posix/posix_printer_device.h"
#include "channels/queue_printer.h"

namespace quorvale {

std::unique_ptr<PrinterDevice> MakePrinterDevice(std::string_view setting) {
  constexpr std::string_view kQueue = "cups:";
  if (setting.starts_with('/')) return std::make_unique<PosixPrinterDevice>(std::string(setting));
  if (setting.starts_with(kQueue)) setting.remove_prefix(kQueue.size());
  return MakeQueuePrinter(std::string(setting));
}

}  // namespace quorvale
