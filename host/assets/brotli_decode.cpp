/*
 * Decompresses a whole Brotli buffer in a streaming loop through one 64 KiB chunk, appending each
 * round's output until the decoder reports the end of the stream.
 */
#include "assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace tillora::assets {

std::string brotli_decode(std::span<const unsigned char> compressed) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) {
    throw std::runtime_error("cannot create a Brotli decoder");
  }
  std::string out;
  std::array<uint8_t, std::size_t{64} * 1024> chunk{};
  std::size_t available_in = compressed.size();
  const uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = chunk.size();
    uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Keeps this round's output before the chunk is reused.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      continue;
    }
    // Any other result throws, including needing more input after all of it was given: a truncated
    // stream counts as corrupt.
    throw std::runtime_error("corrupt Brotli data");
  }
}

}  // namespace tillora::assets
