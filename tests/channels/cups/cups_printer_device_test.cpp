// The print queue device through the listing channel: against servers that are not there or
// never answer, and against a real print server of the test's own.
#include "channels/cups/cups_printer_device.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/error_code.h"
#include "channels/listing_channel.h"
#include "channels/printer_setting.h"
#include "support/cups/cups_test_server.h"
#include "support/failure_code.h"

namespace quorvale {
namespace {

using namespace std::chrono_literals;
using testing::CupsTestServer;
using Clock = std::chrono::steady_clock;

ErrorCode PrintCode(ListingChannel& channel, const std::string& text) {
  return testing::CodeOf([&] { channel.PutLine(text); });
}

// A loopback port that takes connections and never says a word (or, closed, refuses them).
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A port that could not be had stays 0, which no test can connect to: the tests fail.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  ~SilentServer() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::string Uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/printers/q"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(CupsPrinterDevice, AServerThatNeverAnswersIsATimeOutAndOneNotThereIsNoPrinter) {
  SilentServer silent;
  {
    CupsPrinterDevice device(silent.Uri(), 1500ms);
    ListingChannel channel(device);
    const auto start = Clock::now();
    EXPECT_EQ(PrintCode(channel, "abc"), code::kDeviceTimeout);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 2500ms) << "given up on at the deadline, not at the client library's own";
    EXPECT_FALSE(channel.connected());
  }
  silent.Close();
  CupsPrinterDevice device(silent.Uri(), 300ms);
  ListingChannel channel(device);
  EXPECT_EQ(PrintCode(channel, "abc"), code::kDeviceUnavailable);
  EXPECT_EQ(PrintCode(channel, "def"), code::kDeviceUnavailable) << "every line looks again";
}

class CupsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = CupsTestServer::WhyNot(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    ASSERT_TRUE(server.Start()) << server.error();
    ASSERT_TRUE(server.AddQueue("q")) << server.error();
  }

  CupsTestServer server;
};

// Connecting is refused with 68 for a queue that is not there or takes no jobs, as for a
// missing device, and nothing is left queued; the next line tries again.
TEST_F(CupsServerTest, AQueueThatIsMissingOrRefusesJobsIsNoPrinter) {
  {
    CupsPrinterDevice device(server.Uri("missing"), 2s);
    ListingChannel channel(device);
    EXPECT_EQ(PrintCode(channel, "abc"), code::kDeviceUnavailable);
    EXPECT_FALSE(channel.connected());
  }
  ASSERT_EQ(server.Tool("cupsreject", "q"), 0);
  CupsPrinterDevice device(server.Uri("q"), 2s);
  ListingChannel channel(device);
  EXPECT_EQ(PrintCode(channel, "abc"), code::kDeviceUnavailable);
  ASSERT_EQ(server.Tool("cupsaccept", "q"), 0);
  EXPECT_EQ(PrintCode(channel, "def"), 0);
  channel.EndListing();
  ASSERT_TRUE(server.WaitForPrinted("q", 1));
  EXPECT_EQ(server.Printed("q").begin()->second.bytes, "def\r\n");
  EXPECT_EQ(server.PendingJobs("q"), "");
}

// cups:NAME and cups: go to the server that the client library finds, here on its local
// socket as on most machines (set the way a user's client settings would set it).
TEST_F(CupsServerTest, NamedAndDefaultDestinationsOfTheClientsServer) {
  ASSERT_EQ(server.Tool("lpadmin", "-d q"), 0);
  cupsSetServer(server.socket().c_str());
  for (const char* setting : {"cups:q", "cups:"}) {
    std::unique_ptr<PrinterDevice> device = MakePrinterDevice(setting);
    ListingChannel channel(*device);
    const auto start = Clock::now();
    EXPECT_EQ(PrintCode(channel, setting), 0) << setting << ", after " << (Clock::now() - start).count() << " ns";
    EXPECT_EQ(testing::CodeOf([&] { channel.EndListing(); }), 0) << setting;
    channel.Disconnect();
  }
  std::unique_ptr<PrinterDevice> missing = MakePrinterDevice("cups:missing");
  ListingChannel channel(*missing);
  EXPECT_EQ(PrintCode(channel, "abc"), code::kDeviceUnavailable);
  cupsSetServer(nullptr);

  ASSERT_TRUE(server.WaitForPrinted("q", 2));
  const auto printed = server.Printed("q");
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed.begin()->second.bytes, "cups:q\r\n");
  EXPECT_EQ(printed.rbegin()->second.bytes, "cups:\r\n");
}

// The job is printed when the listing ends, not when the connection closes; one closed while
// its listing is open is cancelled, nothing of it printed.
TEST_F(CupsServerTest, AListingIsOneJobPrintedAtItsEndAndAnOpenOneIsCancelledOnClosing) {
  CupsPrinterDevice device(server.Uri("q"), 2s);
  ListingChannel channel(device);
  channel.PutLine("one");
  channel.PutLine(std::string(81, 'x'));
  EXPECT_EQ(server.Printed("q").size(), 0u);
  channel.EndListing();
  ASSERT_TRUE(server.WaitForPrinted("q", 1));
  channel.PutLine("half");
  EXPECT_NE(server.PendingJobs("q"), "") << "the second listing's job is open";
  channel.Disconnect();
  EXPECT_EQ(server.PendingJobs("q"), "");
  const auto printed = server.Printed("q");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed.begin()->second.bytes, "one\r\n" + std::string(80, 'x') + "\r\nx\r\n");
  EXPECT_EQ(printed.begin()->second.title, "Quorvale echo list");
}

// A server that stops answering while a listing's job is open: the line is a time-out. The
// job, which the server could not be asked to cancel then, is cancelled by the next run as it
// first connects, and so is one whose number never came back because the server stopped
// answering while it made the job.
TEST_F(CupsServerTest, JobsLeftOpenWhenTheServerStoppedAnsweringAreCancelledByTheNextRun) {
  {
    CupsPrinterDevice device(server.Uri("q"), 1s);
    ListingChannel channel(device);
    channel.PutLine("one");
    server.Pause();
    std::this_thread::sleep_for(CupsPrinterDevice::kStateInterval);  // the next line asks the server
    const auto start = Clock::now();
    EXPECT_EQ(PrintCode(channel, "two"), code::kDeviceTimeout);
    EXPECT_LT(Clock::now() - start, 2s);
    channel.Disconnect();
    server.Resume();
  }
  {
    CupsPrinterDevice device(server.Uri("q"), 1s);
    ASSERT_EQ(device.Open(), 0);
    EXPECT_EQ(server.PendingJobs("q").find("q-1 "), std::string::npos) << server.PendingJobs("q");
    ListingChannel channel(device);
    server.Pause();
    EXPECT_EQ(PrintCode(channel, "three"), code::kDeviceTimeout) << "the job is made, its answer lost";
    channel.Disconnect();
    server.Resume();
  }
  const auto until = Clock::now() + 5s;
  while (server.PendingJobs("q").find("q-2 ") == std::string::npos && Clock::now() < until)
    std::this_thread::sleep_for(20ms);
  ASSERT_NE(server.PendingJobs("q").find("q-2 "), std::string::npos)
      << "the job whose answer was lost is there: " << server.PendingJobs("q");

  CupsPrinterDevice next(server.Uri("q"), 1s);
  ListingChannel channel(next);
  channel.PutLine("four");
  EXPECT_EQ(server.PendingJobs("q").find("q-2 "), std::string::npos) << server.PendingJobs("q");
  channel.EndListing();
  ASSERT_TRUE(server.WaitForPrinted("q", 1));
  const auto printed = server.Printed("q");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed.begin()->second.bytes, "four\r\n");
  EXPECT_EQ(server.PendingJobs("q"), "");
}

}  // namespace
}  // namespace quorvale
