// A private print server for tests: its own configuration, spool and logs in a temporary
// directory, listening on a free loopback port and a local socket, stopped and removed when the object goes
// (also when the test fails, and by the kernel should the test process die). Its queues print
// on a recording backend: each job lands in a file of its own, byte for byte; or on a
// simulated driverless printer of their own, which keeps each document it is sent.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvale::testing {

class CupsTestServer {
 public:
  // Why no server can be started here (a missing package), or "" when one can.
  static std::string WhyNot();

  CupsTestServer();
  ~CupsTestServer();
  CupsTestServer(const CupsTestServer&) = delete;
  CupsTestServer& operator=(const CupsTestServer&) = delete;

  // Starts the server; false, with the reason in error(), when it does not come up.
  bool Start();
  // Stops it (the end of the test does this too); Start runs it again on the same port.
  void Stop();
  const std::string& error() const { return error_; }
  // Freezes the server, so that it answers nothing, and lets it go on.
  void Pause();
  void Resume();

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Uri(const std::string& queue) const { return "ipp://" + host() + "/printers/" + queue; }
  // The local socket it also listens on, as a machine's own print server does.
  std::string socket() const { return (root_ / "cupsd.sock").string(); }

  // What the driverless queues need beyond the server: a message bus and the simulated
  // printer (package cups-ipp-utils), and the tools that read printed pages back as text
  // (poppler-utils, ghostscript). "" when all are there.
  static std::string WhyNotOtherKinds();

  // A raw queue on the recording backend, enabled and taking jobs.
  bool AddQueue(const std::string& queue);
  // A PostScript printer's queue (a generic PPD) on the recording backend.
  bool AddPostScriptQueue(const std::string& queue);
  // A driverless (IPP Everywhere) queue on a simulated printer of its own that takes only the
  // document formats given (e.g. "application/pdf") and keeps each document; ready once the
  // server says that the queue takes text. The printer prints at once, or, atItsOwnPace, as
  // slowly as the simulated printer does by default (seconds a page).
  bool AddDriverlessQueue(const std::string& queue, const std::string& formats, bool atItsOwnPace = false);
  // The documents the simulated printer of a driverless queue has kept, oldest first.
  std::vector<std::string> Kept(const std::string& queue) const;
  // One of the client tools against this server, e.g. Tool("cupsdisable", "q"): its exit
  // status, with what it printed in *output.
  int Tool(const std::string& tool, const std::string& arguments, std::string* output = nullptr) const;

  // The backend reports the queue out of paper, and stops it, while this is set.
  void SetOutOfPaper(const std::string& queue, bool out);
  // The backend fails every job while this is set, and the queue then does with the job what
  // its error policy says: by default gives it up.
  bool SetFailing(const std::string& queue, bool failing, const std::string& errorPolicy = "abort-job");
  // While a job prints, the backend reports these printer state reasons (e.g.
  // "media-empty-warning") and holds the job until HoldJobs(queue, false).
  void SetPrintingReasons(const std::string& queue, const std::vector<std::string>& reasons);
  void HoldJobs(const std::string& queue, bool hold);

  struct PrintedJob {
    std::string title;
    std::string bytes;
  };
  // The jobs the backend has printed for the queue, by job number.
  std::map<int, PrintedJob> Printed(const std::string& queue) const;
  // Waits until the queue has printed `count` jobs; false at the deadline.
  bool WaitForPrinted(const std::string& queue, std::size_t count,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Jobs the server holds that are neither printed nor cancelled.
  std::string PendingJobs(const std::string& queue) const;
  // The printer-state-reasons and state as lpstat tells them ("printer q is idle ...").
  std::string QueueReport(const std::string& queue) const;
  // Requests the server has answered so far (its access log, which logs all of them).
  std::size_t Requests() const;

 private:
  bool WriteConfiguration();
  bool Launch();
  bool WaitUntilAnswering();
  bool StartMessageBus();
  bool StartSimulatedPrinter(const std::string& queue, const std::string& formats, bool atItsOwnPace, int* port);
  bool WaitUntilItTakes(const std::string& queue, const std::string& format);
  void StopHelpers();

  std::filesystem::path root_;
  int port_ = 0;
  pid_t pid_ = -1;
  pid_t bus_ = -1;
  std::vector<pid_t> printers_;  // the simulated printers of the driverless queues
  std::string error_;
};

// The text on the pages of a printed PDF or PostScript document, as pdftotext lays it out;
// "" when it cannot be read.
std::string PrintedText(const std::string& document);

}  // namespace quorvale::testing
