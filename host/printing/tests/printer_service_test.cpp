/*
 * Drives PrinterService against a FakePrinter listening on loopback, and reads what it received
 * back as a transcript. Tests cover status queries around a job, refusal when the printer is
 * stopped, job deduplication, silence, dropped connections, unreachable hosts, drawer pulses, and
 * concurrent jobs to one printer. Each test gets a fresh fake printer and a service with a
 * one-second answer limit.
 */
#include "printing/printer_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "bridge/command_error.hpp"
#include "printing/escpos_encoder.hpp"
#include "printing/fake/escpos_transcript.hpp"
#include "printing/fake/fake_printer.hpp"
#include "printing/receipt_document.hpp"

namespace tillora::printing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const json kReceipt = {{"blocks",
                        {{{"type", "text"}, {"text", "Sharma Stores"}, {"align", "center"}},
                         {{"type", "row"}, {"left", "Tea"}, {"right", "45.00"}},
                         {{"type", "cut"}}}}};

class PrinterServiceTest : public ::testing::Test {
 protected:
  // A one-second answer limit keeps the silent-printer test short, and it is why its error says "1
  // s".
  PrinterServiceTest() : service_(quick_options()) {}

  static PrinterServiceOptions quick_options() {
    PrinterServiceOptions options;
    options.answer_limit = 1s;
    return options;
  }

  json target() const {
    // The port comes from the fake printer's listener, so each test talks to its own printer.
    return {{"kind", "tcp"}, {"host", "127.0.0.1"}, {"port", printer_.port()}};
  }
  json print_args(const std::string& job_id, const std::string& copy_label = "") const {
    json args = {{"target", target()},
                 {"profile", json::object()},
                 {"document", kReceipt},
                 {"job_id", job_id}};
    if (!copy_label.empty()) {
      args["copy_label"] = copy_label;
    }
    return args;
  }
  // The error text of the command, or "" when it succeeded.
  template <typename Command>
  static std::string error_of(Command command) {
    // Only CommandError is caught; any other exception fails the test.
    try {
      command();
    } catch (const CommandError& error) {
      return error.what();
    }
    return "";
  }
  // Covers all bytes received since the last clear().
  std::string transcript() const { return read_transcript(printer_.received()).text(); }

  // printer_ is declared before service_, so it is constructed first and destroyed last.
  FakePrinter printer_;
  PrinterService service_;
};

TEST_F(PrinterServiceTest, PrintsAfterAskingAndReadsTheStatusBack) {
  const json answer = service_.print(print_args("sale-1"));
  EXPECT_EQ(answer["printed"], true);
  EXPECT_EQ(answer["status"]["online"], true);
  EXPECT_EQ(answer["status"]["paper"], "ok");
  // The job is wrapped by two rounds of DLE EOT 1 to 4: one before it, which can refuse a stopped
  // printer, and one after, which supplies the reported status.
  EXPECT_EQ(transcript(),
            "[STATUS 1]\n[STATUS 2]\n[STATUS 3]\n[STATUS 4]\n[INIT]\n[CODEPAGE CP437]\n"
            "<centre> Sharma Stores\nTea                                        45.00\n"
            "[CUT partial]\n[STATUS 1]\n[STATUS 2]\n[STATUS 3]\n[STATUS 4]\n");
}

TEST_F(PrinterServiceTest, AStoppedPrinterIsSentNothingAndNamesItsCause) {
  const std::pair<FakePrinter::State, const char*> cases[] = {
      {FakePrinter::State::paper_out, "Printer out of paper"},
      {FakePrinter::State::cover_open, "Printer cover open"},
      {FakePrinter::State::offline, "Printer offline"},
  };
  int job = 0;
  for (const auto& [state, cause] : cases) {
    printer_.clear();
    printer_.set_state(state);
    // ++job gives each attempt a new id, so "already printed" cannot be the cause of the error.
    EXPECT_EQ(error_of([&] { service_.print(print_args("job-" + std::to_string(++job))); }), cause);
    // No [INIT] in the transcript means no job bytes reached the printer.
    EXPECT_EQ(transcript().find("[INIT]"), std::string::npos) << cause;
  }
  // Once the paper is back the same job prints: a failed job was never marked printed.
  printer_.set_state(FakePrinter::State::ready);
  // job-1 failed earlier, so it prints now rather than being refused as a duplicate.
  EXPECT_EQ(service_.print(print_args("job-1"))["printed"], true);
}

TEST_F(PrinterServiceTest, PaperNearEndStillPrints) {
  printer_.set_state(FakePrinter::State::paper_near_end);
  // Paper near its end is reported, but it does not stop the job.
  EXPECT_EQ(service_.print(print_args("sale-1"))["status"]["paper"], "near_end");
}

TEST_F(PrinterServiceTest, AJobPrintsOnceUnlessMarkedAsACopy) {
  service_.print(print_args("sale-7"));
  // The same id is refused a second time; with a copy label it prints again, with the label first.
  EXPECT_EQ(error_of([&] { service_.print(print_args("sale-7")); }), "Job already printed");
  printer_.clear();
  service_.print(print_args("sale-7", "DUPLICATE"));
  EXPECT_NE(transcript().find("<centre bold wide tall> DUPLICATE\n<centre> Sharma Stores"),
            std::string::npos);
}

TEST_F(PrinterServiceTest, ASilentPrinterTimesOut) {
  printer_.set_silent(true);
  // Both print and status report silence with the same text.
  EXPECT_EQ(error_of([&] { service_.print(print_args("sale-1")); }),
            "Printer did not answer within 1 s");
  EXPECT_EQ(error_of([&] {
              service_.status({{"target", target()}});
            }),
            "Printer did not answer within 1 s");
}

TEST_F(PrinterServiceTest, ADroppedConnectionSaysHowFarTheJobGot) {
  const std::size_t job = encode_receipt(parse_document(kReceipt), parse_profile({}), "").size();
  const std::string whole = std::to_string(job);
  const std::string lost = "Printer connection lost after " + whole + " of " + whole + " bytes";
  // Four status queries of three bytes go before the job and four after it. Dropped inside the
  // job, the loopback socket has taken all of it already; dropped in the first query after it, the
  // message still counts the job's bytes, not the query's.
  const std::size_t drops[] = {20, 12 + job + 1, 12 + job + 2};
  int run = 0;
  // Every drop point must give the same message, and each run uses a new job id.
  for (const std::size_t drop : drops) {
    printer_.drop_after(drop);
    EXPECT_EQ(error_of([&] { service_.print(print_args("sale-" + std::to_string(++run))); }), lost)
        << "dropped after " << drop;
  }
}

TEST_F(PrinterServiceTest, NobodyListeningIsNotReachable) {
  int port = 0;
  {
    const FakePrinter gone;
    // The fake printer is destroyed at the end of this scope, so nothing listens on its port any
    // more.
    port = gone.port();
  }
  const json args = {{"target", {{"kind", "tcp"}, {"host", "127.0.0.1"}, {"port", port}}}};
  EXPECT_EQ(error_of([&] { service_.status(args); }),
            "Printer not reachable at 127.0.0.1:" + std::to_string(port));
}

TEST_F(PrinterServiceTest, StatusAndDrawer) {
  printer_.set_state(FakePrinter::State::cover_open);
  const json status = service_.status({{"target", target()}});
  EXPECT_EQ(status["cover_open"], true);
  EXPECT_EQ(status["online"], false);
  printer_.clear();
  // Without pin or times, the pulse uses pin 2 at 100/100 ms, as the transcript below shows.
  EXPECT_EQ(service_.drawer({{"target", target()}}), true);
  EXPECT_EQ(service_.drawer({{"target", target()}, {"pin", 5}, {"on_ms", 50}, {"off_ms", 250}}),
            true);
  // Each pulse is five bytes; the printer reads them after the command has handed them over.
  EXPECT_EQ(read_transcript(printer_.received_at_least(10, 5s)).text(),
            "[DRAWER pin2 100/100]\n[DRAWER pin5 50/250]\n");
  EXPECT_EQ(error_of([&] {
              // Only pins 2 and 5 are accepted.
              service_.drawer({{"target", target()}, {"pin", 3}});
            }),
            "The drawer pin must be 2 or 5");
}

// Two jobs sent at once print one after the other, never interleaved.
TEST_F(PrinterServiceTest, JobsToOnePrinterDoNotInterleave) {
  // Delaying accepts makes both jobs try to connect at the same time.
  printer_.set_accept_delay(200ms);
  auto first = std::async(std::launch::async, [&] { return service_.print(print_args("a")); });
  auto second = std::async(std::launch::async, [&] { return service_.print(print_args("b")); });
  first.get();
  second.get();
  const std::string text = transcript();
  const auto cut = text.find("[CUT partial]");
  ASSERT_NE(cut, std::string::npos);
  // The second [INIT] must come after the first job's cut, or the jobs would have interleaved.
  EXPECT_EQ(text.find("[INIT]", text.find("[INIT]") + 1) > cut, true) << text;
}

}  // namespace
}  // namespace tillora::printing
