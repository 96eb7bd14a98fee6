/*
 * Gives each printer a ticket line: a Turn takes the next ticket and blocks until it is served,
 * and its destructor advances serving and wakes every waiter.
 */
#include "printing/printer_queue.hpp"

namespace tillora::printing {

PrinterQueue::Turn::Turn(PrinterQueue& queue, const std::string& printer)
    : queue_(queue), printer_(printer) {
  std::unique_lock lock(queue_.mutex_);
  Line& line = queue_.lines_[printer_];
  const unsigned long ticket = line.next++;
  queue_.changed_.wait(lock, [&line, ticket] { return line.serving == ticket; });
}

PrinterQueue::Turn::~Turn() {
  {
    const std::lock_guard lock(queue_.mutex_);
    ++queue_.lines_[printer_].serving;
  }
  queue_.changed_.notify_all();
}

}  // namespace tillora::printing
