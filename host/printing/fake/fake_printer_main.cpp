// A fake network receipt printer for the browser tests, driven line by line on standard input:
//   state ready|near_end|paper_out|cover_open|offline   silent on|off   delay MS   drop N
//   transcript (the bytes so far, read, then "END")      png DIR (each raster as DIR/rasterN.png)
//   size ("bytes N": how many bytes came so far)          clear
//   last ("at US": when the last byte other than a status query came, in µs of the epoch)
// It prints "port N" once it listens and "ok" (or "error: …") after each command.
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include "printing/fake/escpos_transcript.hpp"
#include "printing/fake/fake_printer.hpp"

namespace {

using tillora::printing::FakePrinter;

void run(FakePrinter& printer, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  std::string value;
  words >> verb >> value;
  if (verb == "state") {
    printer.set_state(tillora::printing::fake_state_named(value));
  } else if (verb == "silent") {
    printer.set_silent(value == "on");
  } else if (verb == "delay") {
    printer.set_accept_delay(std::chrono::milliseconds(std::stoi(value)));
  } else if (verb == "drop") {
    printer.drop_after(static_cast<std::size_t>(std::stoul(value)));
  } else if (verb == "transcript") {
    std::cout << tillora::printing::read_transcript(printer.received()).text() << "END\n";
  } else if (verb == "png") {
    const auto transcript = tillora::printing::read_transcript(printer.received());
    for (std::size_t index = 0; index < transcript.rasters.size(); ++index) {
      tillora::printing::write_png(transcript.rasters[index],
                                   value + "/raster" + std::to_string(index + 1) + ".png");
    }
  } else if (verb == "size") {
    std::cout << "bytes " << printer.received().size() << '\n';
  } else if (verb == "last") {
    const auto since = printer.last_printed().time_since_epoch();
    std::cout << "at " << std::chrono::duration_cast<std::chrono::microseconds>(since).count()
              << '\n';
  } else if (verb == "clear") {
    printer.clear();
  } else {
    throw std::invalid_argument("unknown command " + verb);
  }
}

}  // namespace

int main() {
  FakePrinter printer;
  std::cout << "port " << printer.port() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) {
      continue;
    }
    try {
      run(printer, line);
      std::cout << "ok" << std::endl;
    } catch (const std::exception& error) {
      std::cout << "error: " << error.what() << std::endl;
    }
  }
  return 0;
}
