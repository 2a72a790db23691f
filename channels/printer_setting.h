// The printer that the build names: a device path, or a print queue as "cups:NAME", "cups:"
// (the user's default destination) or "ipp://HOST:PORT/printers/NAME".
#pragma once
#include <memory>
#include <string_view>

#include "channels/printer_device.h"

namespace quorvale {

std::unique_ptr<PrinterDevice> MakePrinterDevice(std::string_view setting);

}  // namespace quorvale
