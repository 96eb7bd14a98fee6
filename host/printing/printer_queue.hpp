#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tillora::printing {

// Jobs to one printer run one at a time, in the order they came: a printer given two
// connections at once interleaves them or holds the second for tens of seconds.
class PrinterQueue {
 public:
  class Turn {
   public:
    Turn(PrinterQueue& queue, const std::string& printer);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    PrinterQueue& queue_;
    std::string printer_;
  };

 private:
  struct Line {
    unsigned long next = 0;
    unsigned long serving = 0;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Line> lines_;
};

}  // namespace tillora::printing
