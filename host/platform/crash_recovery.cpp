/*
 * Decides what follows each end of the web process and builds the two addresses or pages that come
 * after it. CrashRecovery keeps only the time of the previous crash, taken from the steady clock.
 */
#include "platform/crash_recovery.hpp"

#include <nlohmann/json.hpp>

namespace tillora::platform {

AfterCrash CrashRecovery::on_crash(std::chrono::steady_clock::time_point now) {
  // The first crash never counts as soon. For example, crashes at 0 s and 4 s give reload and then
  // restart_page, while crashes at 0 s and exactly 10 s give reload twice.
  const bool soon_again = last_.has_value() && now - *last_ < kSoon;
  // Every crash becomes the new reference, so crashes that each come less than 10 s after the one
  // before keep giving restart_page.
  last_ = now;
  return soon_again ? AfterCrash::restart_page : AfterCrash::reload;
}

std::string restarted_start_page(const std::string& start_page) {
  return start_page + "?restarted=after-fault";
}

std::string restart_page_html(const std::string& restart_address) {
  // The address goes in as a JSON string: it is script text.
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tillora POS</title>"
         "<style>body{font-family:system-ui,sans-serif;display:grid;place-items:center;"
         "height:100vh;margin:0;background:#f0f2f5;color:#1a1a2e}"
         "main{text-align:center}button{font:inherit;font-size:18px;padding:10px 32px;"
         "border:none;border-radius:8px;background:#1d3a8a;color:#fff;cursor:pointer}</style>"
         "</head><body><main><p>The screen stopped twice in a short time.</p>"
         "<button id=\"restart\" type=\"button\" autofocus>Restart</button></main><script>"
         "document.getElementById('restart').addEventListener('click',()=>{"
         "location.replace(" +
         nlohmann::json(restart_address).dump() + ")})</script></body></html>";
}

}  // namespace tillora::platform
