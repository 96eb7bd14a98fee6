#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "bridge/json_input.hpp"
#include "bridge/parked_answers.hpp"
#include "bridge/router.hpp"

namespace tillora::platform::gtk {

// The command bridge of the window: a script at document start in the top frame of the interface
// origin defines window.__TILLORA__, whose invoke() posts to a message handler with reply. The
// script carries a secret of this run, so only that script, not a subframe or another origin,
// can send commands that pass the permission check. Commands run on the router's workers; their
// answers go back to the page on the main thread.
//
// A large command (a catalogue replacement) goes instead as the body of a POST to the bridge path
// of the interface's own scheme, which WebKit hands over in one piece, and its answer comes back
// as the response. A large answer to a message is parked: the reply carries only its id, and the
// script fetches it through the scheme once, so the engine parses the bytes itself.
class PageBridge {
 public:
  PageBridge(std::unique_ptr<bridge::Router> router, const std::string& server_url);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();

  // Installs the script and the handler; `view` is the web view whose page is the caller.
  void attach(WebKitUserContentManager* content, WebKitWebView* view);

  // A request under the scheme's bridge path: a command posted by the script. Finishes it now
  // or once the command has run.
  void answer(WebKitURISchemeRequest* request);

 private:
  struct PendingReply;
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean deliver(gpointer pending);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void take_posted_command(WebKitURISchemeRequest* request);
  void hand_out_answer(WebKitURISchemeRequest* request, const std::string& method,
                       std::string_view id);
  static void forget_answers(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  [[nodiscard]] bridge::Caller caller_of(const bridge::Json& message) const;

  std::string nonce_;
  std::string script_;
  WebKitWebView* view_ = nullptr;
  bridge::ParkedAnswers parked_;
  // Last, so its workers finish before the rest goes away.
  std::unique_ptr<bridge::Router> router_;
};

}  // namespace tillora::platform::gtk
