#include "matrix/emulators.h"

#include <sys/stat.h>

#include <fstream>

#include "matrix/background_process.h"

namespace quorvale::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFont = "DejaVu Sans Mono";

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::vector<std::string> Xterm(const std::string& title, const std::vector<std::string>& resources,
                               const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"xterm", "-xrm", std::string("XTerm*faceName: ") + kFont, "-xrm",
                                   "XTerm*faceSize: 10"};
  for (const std::string& r : resources) {
    argv.push_back("-xrm");
    argv.push_back(r);
  }
  argv.insert(argv.end(), {"-geometry", "80x25+0+0", "-T", title, "-e"});
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

std::vector<std::string> Shell(const std::string& command) { return {"sh", "-c", command}; }

std::vector<Emulator> MakeEmulators() {
  std::vector<Emulator> all;
  all.push_back({"xterm",
                 {"xterm"},
                 [](const fs::path&, const std::string& title, const std::string& command) {
                   return Xterm(title, {}, Shell(command));
                 },
                 {},
                 {}});
  all.push_back({"urxvt",
                 {"urxvt"},
                 [](const fs::path&, const std::string& title, const std::string& command) {
                   std::vector<std::string> argv = {"urxvt",  "-fn",       std::string("xft:") + kFont + ":size=10",
                                                    "+sb",    "-geometry", "80x25+0+0",
                                                    "-title", title,       "-e"};
                   for (const std::string& a : Shell(command)) argv.push_back(a);
                   return argv;
                 },
                 {},
                 {}});
  all.push_back({"st",
                 {"st"},
                 [](const fs::path&, const std::string& title, const std::string& command) {
                   std::vector<std::string> argv = {
                       "st", "-f", std::string(kFont) + ":size=10", "-g", "80x25+0+0", "-t", title, "-e"};
                   for (const std::string& a : Shell(command)) argv.push_back(a);
                   return argv;
                 },
                 {},
                 {}});
  // F10 (the menu bar) and F1 (help) left to the program, as the README tells users: the two
  // settings of the preferences' Advanced page. F11 stays the full-screen key.
  all.push_back({"xfce4terminal",
                 {"xfce4-terminal", "dbus-run-session"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   Write(config / "config/xfce4/terminal/terminalrc",
                         std::string("[Configuration]\nFontName=") + kFont +
                             " 10\n"
                             "MiscMenubarDefault=FALSE\nMiscToolbarDefault=FALSE\n"
                             "ScrollingBar=TERMINAL_SCROLLBAR_NONE\nMiscCursorBlinks=FALSE\n"
                             "ShortcutsNoMenukey=TRUE\nShortcutsNoHelpkey=TRUE\n"
                             "MiscConfirmClose=FALSE\n");
                   std::vector<std::string> argv = {"dbus-run-session",
                                                    "--",
                                                    "xfce4-terminal",
                                                    "--disable-server",
                                                    "--geometry",
                                                    "80x25+0+0",
                                                    "--title",
                                                    title,
                                                    "--dynamic-title-mode=none",
                                                    "-x"};
                   for (const std::string& a : Shell(command)) argv.push_back(a);
                   return argv;
                 },
                 {},
                 {}});
  all.push_back(
      {"kitty",
       {"kitty"},
       [](const fs::path& config, const std::string& title, const std::string& command) {
         Write(config / "kitty.conf", std::string("font_family ") + kFont +
                                          "\nfont_size 10\n"
                                          "remember_window_size no\n"
                                          "initial_window_width 80c\ninitial_window_height 25c\n"
                                          "window_padding_width 0\n"
                                          "cursor_blink_interval 0\n"
                                          "enable_audio_bell no\n"
                                          "update_check_interval 0\n"
                                          "linux_display_server x11\n");
         std::vector<std::string> argv = {"kitty", "--config", (config / "kitty.conf").string(), "--title", title};
         for (const std::string& a : Shell(command)) argv.push_back(a);
         return argv;
       },
       {"LIBGL_ALWAYS_SOFTWARE=1"},
       {}});
  all.push_back({"alacritty",
                 {"alacritty"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   Write(config / "alacritty.yml", std::string("window:\n  dimensions:\n    columns: 80\n"
                                                               "    lines: 25\n"
                                                               "font:\n  normal:\n    family: ") +
                                                       kFont +
                                                       "\n  size: 10\n"
                                                       "cursor:\n  style:\n    blinking: Off\n");
                   std::vector<std::string> argv = {"alacritty", "--config-file", (config / "alacritty.yml").string(),
                                                    "--title",   title,           "-e"};
                   for (const std::string& a : Shell(command)) argv.push_back(a);
                   return argv;
                 },
                 {"LIBGL_ALWAYS_SOFTWARE=1"},
                 {}});
  // screen's own wait for the rest of a sequence cut to 5 ms, so that Esc is not late, and the
  // outer xterm sending Alt as an Esc prefix, which screen passes on (it does not pass on the
  // program's request for that).
  all.push_back({"screen",
                 {"xterm", "screen"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   // (autodetach off only so that the session ends with its window here.)
                   Write(config / "screenrc", "startup_message off\nmaptimeout 5\nautodetach off\n");
                   std::vector<std::string> inner = {"screen", "-c", (config / "screenrc").string()};
                   for (const std::string& a : Shell(command)) inner.push_back(a);
                   return Xterm(title, {"XTerm*metaSendsEscape: true"}, inner);
                 },
                 {},
                 {}});
  // tmux's own wait for the rest of a sequence set low, as the README says; and, as under
  // screen, the outer xterm sending Alt as an Esc prefix, since tmux does not pass on the
  // program's request for that either (without it Alt-q types a letter with a tilde).
  all.push_back({"tmux",
                 {"xterm", "tmux"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   // (No status line, so that the pane is the whole 80 x 25; the server ends with
                   // its one client here.)
                   Write(config / "tmux.conf",
                         "set -sg escape-time 10\nset -g status off\nset -g exit-unattached on\n");
                   return Xterm(title, {"XTerm*metaSendsEscape: true"},
                                {"tmux", "-f", (config / "tmux.conf").string(), "new-session", command});
                 },
                 {},
                 {}});
  // PuTTY's own terminal with its default settings (a private HOME holds none): only the font.
  all.push_back(
      {"pterm",
       {"pterm"},
       [](const fs::path&, const std::string& title, const std::string& command) {
         std::vector<std::string> argv = {
             "pterm", std::string("-fn"), std::string("client:") + kFont + " 10", "-geometry", "80x25+0+0", "-T", title,
             "-e"};
         for (const std::string& a : Shell(command)) argv.push_back(a);
         return argv;
       },
       {},
       {}});
  // GNOME Terminal set up with the README's gsettings line (F10 left to the program), the font
  // and a still cursor in its default profile; its server started on a private session bus,
  // its settings in a private key file.
  all.push_back({"gnometerminal",
                 {"gnome-terminal", "gsettings", "dbus-run-session"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   const std::string profile =
                       "org.gnome.Terminal.Legacy.Profile:/org/gnome/terminal/legacy/profiles:/"
                       ":b1dcc9dd-5262-4d8d-a863-c897e6d979b9/";
                   Write(config / "start.sh",
                         "gsettings set org.gnome.Terminal.Legacy.Settings menu-accelerator-enabled false\n"
                         "gsettings set " +
                             profile + " use-system-font false\ngsettings set " + profile + " font '" + kFont +
                             " 10'\ngsettings set " + profile +
                             " cursor-blink-mode off\n"
                             "exec gnome-terminal --wait --geometry 80x25+0+0 --title \"$1\" -- sh -c \"$2\"\n");
                   return std::vector<std::string>{
                       "dbus-run-session", "--", "sh", (config / "start.sh").string(), title, command};
                 },
                 {"GSETTINGS_BACKEND=keyfile"},
                 {}});
  // konsole with its menu bar and tab bar hidden, the font and size by profile properties, no size
  // notice over the window as it opens. Its window's title is the tab's, then a dash and its own name.
  all.push_back({"konsole",
                 {"konsole"},
                 [](const fs::path&, const std::string& title, const std::string& command) {
                   std::vector<std::string> argv = {"konsole",
                                                    "--nofork",
                                                    "--hide-menubar",
                                                    "--hide-tabbar",
                                                    "-p",
                                                    std::string("Font=") + kFont + ",10",
                                                    "-p",
                                                    "TerminalColumns=80",
                                                    "-p",
                                                    "TerminalRows=25",
                                                    "-p",
                                                    "ShowTerminalSizeHint=false",
                                                    "-p",
                                                    "tabtitle=" + title,
                                                    "-e"};
                   for (const std::string& a : Shell(command)) argv.push_back(a);
                   return argv;
                 },
                 {},
                 ".*"});
  // mosh on this machine inside xterm: a server on a free port of loopback, the client given
  // its key. mosh does not pass the program's request for Alt as an Esc prefix on to xterm
  // either, so xterm sends it by itself, as the README says.
  all.push_back({"mosh",
                 {"xterm", "mosh-server", "mosh-client"},
                 [](const fs::path& config, const std::string& title, const std::string& command) {
                   Write(config / "mosh.sh",
                         "set -- $(mosh-server new -i 127.0.0.1 -p 60001:60999 -- sh -c \"$1\" 2>/dev/null |"
                         " grep '^MOSH CONNECT')\n"
                         "MOSH_KEY=$4 exec mosh-client 127.0.0.1 $3\n");
                   return Xterm(title, {"XTerm*metaSendsEscape: true"}, {"sh", (config / "mosh.sh").string(), command});
                 },
                 // (The server, which leaves the window's process group, ends soon after its
                 // client.)
                 {"MOSH_SERVER_NETWORK_TMOUT=5"},
                 {}});
  return all;
}

}  // namespace

const std::vector<Emulator>& MatrixEmulators() {
  static const std::vector<Emulator> all = MakeEmulators();
  return all;
}

void PrintTo(const Emulator& emulator, std::ostream* out) { *out << emulator.name; }

std::vector<std::string> EmulatorEnvironment(const Emulator& emulator, const std::string& display,
                                             const fs::path& config) {
  fs::create_directories(config / "config");
  fs::create_directories(config / "screens");
  fs::create_directories(config / "runtime");
  // screen and the runtime directory refuse folders that others may enter.
  chmod((config / "screens").c_str(), 0700);
  chmod((config / "runtime").c_str(), 0700);
  std::vector<std::string> extra = {
      "DISPLAY=" + display, "HOME=" + config.string(), "XDG_CONFIG_HOME=" + (config / "config").string(),
      "XDG_RUNTIME_DIR=" + (config / "runtime").string(), "SCREENDIR=" + (config / "screens").string(),
      "TMUX_TMPDIR=" + (config / "runtime").string(),
      // No accessibility bus for the GTK emulator to leave behind.
      "NO_AT_BRIDGE=1", "SHELL=/bin/sh"};
  extra.insert(extra.end(), emulator.environment.begin(), emulator.environment.end());
  return PrivateEnvironment(extra);
}

}  // namespace quorvale::testing
