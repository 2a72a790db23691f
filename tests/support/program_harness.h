// Runs the whole program in-process: scripted keystrokes in, the screen model, the files and
// the printed bytes out.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "app/program.h"
#include "console/keystroke.h"
#include "support/fake_printer.h"
#include "support/fake_terminal.h"
#include "support/memory_file_system.h"

namespace quorvale::testing {

// Keystrokes for scripts.
inline Keystroke Up() { return Keystroke::Ext(ext::kUp); }
inline Keystroke Down() { return Keystroke::Ext(ext::kDown); }
inline Keystroke Left() { return Keystroke::Ext(ext::kLeft); }
inline Keystroke Right() { return Keystroke::Ext(ext::kRight); }
inline Keystroke Enter() { return Keystroke::Char(13); }
inline Keystroke Esc() { return Keystroke::Char(27); }

class ProgramHarness {
 public:
  explicit ProgramHarness(FileSystem* fileSystem = nullptr)
      : fileSystem_(fileSystem ? fileSystem : &memory),
        program_(std::make_unique<Program>(terminal, *fileSystem_, printer)) {}

  ProgramHarness& Keys(std::initializer_list<Keystroke> keys) {
    for (const Keystroke& k : keys) program_->console().TypeAhead(k);
    return *this;
  }
  // Each byte of text as a character key.
  ProgramHarness& Type(const std::string& text) {
    for (char c : text) program_->console().TypeAhead(Keystroke::Char(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ProgramHarness& Line(const std::string& text) { return Type(text).Keys({Enter()}); }

  // Runs until the keys run out (the end of input ends the run) or the program ends itself.
  int Run() { return exitStatus_ = program_->Run(); }

  Program& program() { return *program_; }
  const Screen& screen() { return program_->console().screen(); }
  const Keyboard& keyboard() { return program_->console().keyboard(); }
  int exitStatus() const { return exitStatus_; }

  FakeTerminal terminal;
  FakePrinter printer;
  MemoryFileSystem memory;

 private:
  FileSystem* fileSystem_;
  std::unique_ptr<Program> program_;
  int exitStatus_ = -1;
};

}  // namespace quorvale::testing
