// A build without print queue support: the build refuses a queue as its printer, so this
// stands in only to make the program whole. It is a printer that is never there.
#include <cerrno>

#include "channels/queue_printer.h"

namespace quorvale {

namespace {

class AbsentQueuePrinter : public PrinterDevice {
 public:
  int Open() override { return -ENODEV; }
  int WriteByte(std::uint8_t) override { return -ENODEV; }
  int Status() override { return -ENODEV; }
  void Close() override {}
};

}  // namespace

std::unique_ptr<PrinterDevice> MakeQueuePrinter(std::string) { return std::make_unique<AbsentQueuePrinter>(); }

void CancelOpenQueueJob() {}

}  // namespace quorvale
