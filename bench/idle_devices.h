// A file system and a printer that accept everything and keep nothing: the frames measured
// never reach them, but a program needs both to run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "channels/file_system.h"
#include "channels/printer_device.h"

namespace quorvale::bench {

class DiscardingFileSystem : public FileSystem {
 public:
  OpenedFile OpenForWriting(const std::string&) override { return {1, FileStep::Create}; }
  long Write(int, const char*, std::size_t count) override { return static_cast<long>(count); }
  int Commit(int) override { return 0; }
  void Discard(int) override {}
};

class DiscardingPrinter : public PrinterDevice {
 public:
  int Open() override { return 0; }
  int WriteByte(std::uint8_t) override { return 1; }
  int Status() override { return 0x18; }  // selected, no error
  void Close() override {}
};

}  // namespace quorvale::bench
