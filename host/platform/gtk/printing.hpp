#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace tillora::platform::gtk {

// What a print the page asks for (window.print()) does in a web view: the GTK print dialog; or,
// when a PDF folder is given (automation only), no dialog at all and the pages written to the
// next free print-<n>.pdf in that folder.
class Printing {
 public:
  explicit Printing(std::filesystem::path pdf_folder);

  void attach(WebKitWebView* view);

  // WebKit ignores window.print() in a web view controlled by automation. Under automation the
  // pages' print therefore asks the host through a request to a scheme of its own, and the host
  // prints the asking view to PDF. Needs the PDF folder.
  void reroute_for_automation(WebKitWebContext* context, WebKitUserContentManager* content);

 private:
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  static void on_print_request(WebKitURISchemeRequest* request, gpointer self);
  void print_to_pdf(WebKitPrintOperation* operation);

  std::filesystem::path pdf_folder_;
};

}  // namespace tillora::platform::gtk
