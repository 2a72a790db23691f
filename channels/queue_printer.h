// A print queue as the printer, where the build has print queue support.
#pragma once
#include <memory>
#include <string>

#include "channels/printer_device.h"

namespace quorvale {

// destination: a queue name, the empty text for the user's default destination, or an
// ipp:// address of a queue.
std::unique_ptr<PrinterDevice> MakeQueuePrinter(std::string destination);

// Async-signal-safe: as a signal ends the process, the job of a listing still open on a queue
// is cancelled (within a second; otherwise by the next run as it first connects).
void CancelOpenQueueJob();

}  // namespace quorvale
