/*
 * Compile-time identity and defaults: the name and version shown to users, the folder identifier,
 * the command-line description, and the default server address and serve port.
 */
#pragma once

#include <string_view>

namespace tillora::app {

// Fixed at build time.
inline constexpr std::string_view kProductName = "Tillora POS";
inline constexpr std::string_view kVersion = TILLORA_VERSION;  // the project version
inline constexpr std::string_view kIdentifier = "com.tillora.pos";
inline constexpr std::string_view kDescription = "Tillora POS — Offline-first Point of Sale";
inline constexpr std::string_view kDefaultServerUrl = "http://127.0.0.1:8787";
inline constexpr int kDefaultServePort = 1420;

}  // namespace tillora::app
