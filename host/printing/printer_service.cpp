/*
 * Implements the bridge's printer commands. Each parses its JSON arguments, takes the printer's
 * queue turn and opens a connection for that one job. print checks status before and after sending
 * the encoded bytes, and it records the job_id only after the second check passes. A job refused
 * after sending can therefore be retried. status and drawer hold the turn too, so they never
 * interleave with a print to the same printer; devices and run_option touch no printer.
 */
#include "printing/printer_service.hpp"

#include "bridge/command_error.hpp"
#include "printing/escpos_encoder.hpp"
#include "printing/printer_connection.hpp"
#include "printing/printer_status.hpp"
#include "printing/printer_target.hpp"
#include "printing/receipt_document.hpp"
#include "printing/status_query.hpp"
#include "printing/usb_printers.hpp"

namespace tillora::printing {
namespace {

using nlohmann::json;

// Args that are not an object throw. A missing member gives one shared null json, so callers see a
// type mismatch and use their fallback.
const json& argument(const json& args, const char* name) {
  static const json missing;
  if (!args.is_object()) {
    throw CommandError("The printer command's arguments must be an object");
  }
  const auto found = args.find(name);
  return found == args.end() ? missing : *found;
}

std::string text_argument(const json& args, const char* name) {
  const json& value = argument(args, name);
  // A member that is not a string becomes empty, which print treats as a missing job_id.
  return value.is_string() ? value.get<std::string>() : std::string();
}

int number_argument(const json& args, const char* name, int fallback) {
  const json& value = argument(args, name);
  // Only integers count: 2.5 or "2" give the fallback.
  return value.is_number_integer() ? value.get<int>() : fallback;
}

// The printer's state, or PrinterStatus{} (online unknown) for a device that cannot answer.
// A network printer always can: its silence is the error.
PrinterStatus ask_status(PrinterConnection& connection, const PrinterTarget& target,
                         const PrinterServiceOptions& options) {
  // A device file gets the short device_answer wait, since a one-way device never answers; a
  // network target gets the full answer_limit.
  const bool device = target.kind == PrinterTarget::Kind::device;
  const StatusReplies replies =
      query_status(connection, device ? options.device_answer : options.answer_limit);
  // For a device, no answer makes decode_status leave online unknown, and stopping_cause lets that
  // through.
  if (!replies[0] && !device) {
    throw CommandError(connection.no_answer());
  }
  return decode_status(replies);
}

void refuse_stopped(const PrinterStatus& status) {
  if (const std::string cause = stopping_cause(status); !cause.empty()) {
    throw CommandError(cause);
  }
}

}  // namespace

PrinterService::PrinterService(PrinterServiceOptions options) : options_(std::move(options)) {}

bool PrinterService::already_printed(const std::string& job_id) {
  const std::lock_guard lock(printed_mutex_);
  return printed_.contains(job_id);
}

void PrinterService::mark_printed(const std::string& job_id) {
  const std::lock_guard lock(printed_mutex_);
  printed_.insert(job_id);
}

json PrinterService::print(const json& args) {
  const PrinterTarget target = parse_target(argument(args, "target"));
  const PrinterProfile profile = parse_profile(argument(args, "profile"));
  const ReceiptDocument document = parse_document(argument(args, "document"));
  const std::string job_id = text_argument(args, "job_id");
  const std::string copy_label = text_argument(args, "copy_label");
  if (job_id.empty()) {
    throw CommandError("A print job needs its job_id");
  }
  // Encoded before waiting in the queue, so a bad document fails without holding up other jobs.
  const std::string bytes = encode_receipt(document, profile, copy_label);

  // Held until print returns or throws, connection included.
  const PrinterQueue::Turn turn(queue_, target.name());
  // Checked in the queue: a second press while the first job prints waits and is refused.
  if (copy_label.empty() && already_printed(job_id)) {
    throw CommandError("Job already printed");
  }
  PrinterConnection connection(target, options_.answer_limit);
  // A printer out of paper keeps what it is sent and prints it when the paper is back, long
  // after the cashier was told it failed: nothing is sent to a printer that says it is stopped.
  refuse_stopped(ask_status(connection, target, options_));
  connection.write_all(bytes);
  PrinterStatus after;
  try {
    after = ask_status(connection, target, options_);
  } catch (const CommandError&) {
    if (connection.closed()) {
      throw CommandError("Printer connection lost after " + std::to_string(bytes.size()) + " of " +
                         std::to_string(bytes.size()) + " bytes");
    }
    throw;
  }
  // A refusal here leaves job_id unmarked, so the same job can be sent again.
  refuse_stopped(after);
  mark_printed(job_id);
  return {{"printed", true}, {"status", status_json(after)}};
}

json PrinterService::status(const json& args) {
  const PrinterTarget target = parse_target(argument(args, "target"));
  const PrinterQueue::Turn turn(queue_, target.name());
  PrinterConnection connection(target, options_.answer_limit);
  return status_json(ask_status(connection, target, options_));
}

json PrinterService::drawer(const json& args) {
  const PrinterTarget target = parse_target(argument(args, "target"));
  // Defaults to pin 2 with 100 ms on and 100 ms off. on_ms and off_ms are passed to drawer_pulse
  // unchecked.
  const int pin = number_argument(args, "pin", 2);
  if (pin != 2 && pin != 5) {
    throw CommandError("The drawer pin must be 2 or 5");
  }
  const int on_ms = number_argument(args, "on_ms", 100);
  const int off_ms = number_argument(args, "off_ms", 100);
  const PrinterQueue::Turn turn(queue_, target.name());
  PrinterConnection connection(target, options_.answer_limit);
  connection.write_all(drawer_pulse(pin, on_ms, off_ms));
  // No status is asked: the pulse is written and the connection closes with the function.
  return true;
}

json PrinterService::devices() const {
  json found = json::array();
  for (const UsbPrinter& printer : find_usb_printers(options_.devices, options_.sysfs)) {
    found.push_back({{"path", printer.path},
                     {"maker", printer.id.maker},
                     {"model", printer.id.model},
                     {"escpos", printer.id.escpos}});
  }
  return found;
}

json PrinterService::run_option() const {
  // An empty run_option means no --printer was given and is answered as JSON null.
  return options_.run_option.empty() ? json(nullptr) : json(options_.run_option);
}

}  // namespace tillora::printing
